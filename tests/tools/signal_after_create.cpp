// Preloaded into kelinst by a test: right after the file named in
// KEL_SIGNAL_AFTER_CREATE ("NAME:SIGNAL") is created, the process is sent that
// signal. This lands it between the creation and whatever the installer does
// next with the new file, a moment too short to hit reliably from outside.
#undef _FORTIFY_SOURCE  // its inline openat would stand beside this one
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

extern "C" int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  using Openat = int (*)(int, const char*, int, ...);
  static const Openat next = reinterpret_cast<Openat>(::dlsym(RTLD_NEXT, "openat"));
  int fd = next(dirfd, path, flags, mode);
  const char* want = std::getenv("KEL_SIGNAL_AFTER_CREATE");
  const char* colon = want != nullptr ? std::strchr(want, ':') : nullptr;
  if (fd >= 0 && (flags & O_CREAT) && colon != nullptr) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    size_t length = static_cast<size_t>(colon - want);
    if (std::strlen(name) == length && std::strncmp(name, want, length) == 0) ::kill(::getpid(), std::atoi(colon + 1));
  }
  return fd;
}
