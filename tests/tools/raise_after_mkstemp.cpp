// Preloaded into kelpack by a test: right after mkstemp has made a temporary
// file, the signal numbered in KEL_RAISE_AFTER_MKSTEMP is raised, so that it
// lands between the file's creation and whatever kelpack does next with it.
#include <dlfcn.h>

#include <csignal>
#include <cstdlib>

extern "C" int mkstemp(char* name) {
  using Mkstemp = int (*)(char*);
  static Mkstemp real = reinterpret_cast<Mkstemp>(::dlsym(RTLD_NEXT, "mkstemp"));
  int fd = real != nullptr ? real(name) : -1;
  if (const char* number = std::getenv("KEL_RAISE_AFTER_MKSTEMP"); number != nullptr && fd >= 0)
    std::raise(std::atoi(number));
  return fd;
}
