/*
 * Runs host programs for the virtual DOS machine and answers its environment lookups. dos_exec
 * turns the current DOS directory into a host folder, hands the terminal over, forks a child that
 * enters that folder and runs the program, then waits, takes the terminal back and drops every
 * cached folder listing.
 */
#include "platform/exec.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/drives.h"
#include "platform/video.h"

namespace kel::platform {

std::optional<std::string> dos_getenv(const char* name) {
  if (const char* v = ::getenv(name)) return std::string(v);
  // Only COMSPEC gets a fallback when the host lacks it.
  if (std::string(name) == "COMSPEC") return std::string("/bin/sh");
  return std::nullopt;
}

char dos_switch_char() { return '-'; }

int dos_exec(const std::string& program, const std::string& switch_arg, const std::string& command_text) {
  std::string cwd;
  if (auto r = resolve_dos_path(".")) cwd = r->host;
  console_suspend();
  pid_t pid = ::fork();
  if (pid == 0) {
    // The child exits with 127 when chdir or execl fails.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(127);
    ::execl(program.c_str(), program.c_str(), switch_arg.c_str(), command_text.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  if (pid > 0) {
    // Retries a wait cut short by a signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports -1.
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  console_resume();
  forget_host_folders();  // the program may have changed anything
  return pid > 0 ? status : -1;
}

}  // namespace kel::platform
