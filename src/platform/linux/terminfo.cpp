/*
 * Asks terminfo, via the TERM setting, how many colours the terminal offers; 8 when unknown.
 */
#include "platform/linux/terminfo.h"

#include <curses.h>
#include <term.h>

namespace kel::platform {

int terminfo_colour_count(int fd) {
  int err = 0;
  if (::setupterm(nullptr, fd, &err) != OK) return 8;
  int n = ::tigetnum(const_cast<char*>("colors"));
  return n >= 0 ? n : 8;
}

}  // namespace kel::platform
