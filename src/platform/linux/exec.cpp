/*
 * Runs host programs for DOS calls: the child starts by fork and execl in the host folder of the
 * current DOS directory, the console is handed over around the run, and its exit code comes back,
 * -1 when it did not exit normally.
 */
#include "platform/exec.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/drives.h"
#include "platform/video.h"

namespace kel::platform {

bool dos_getenv(const char* name, char* value, size_t size) {
  const char* v = ::getenv(name);
  // With no COMSPEC set, the host shell serves as the command interpreter.
  if (!v && std::string(name) == "COMSPEC") v = "/bin/sh";
  if (!v || std::strlen(v) >= size) return false;
  std::strcpy(value, v);
  return true;
}

char dos_switch_char() { return '-'; }

int dos_exec(const char* program, const char* switch_arg, const char* command_text) {
  std::string cwd;
  if (auto r = resolve_dos_path(".")) cwd = r->host;
  console_suspend();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(127);
    ::execl(program, program, switch_arg, command_text, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  if (pid > 0) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  console_resume();
  return pid > 0 ? status : -1;
}

}  // namespace kel::platform
