// kelinst: runs an installer image in a terminal.
//   kelinst IMAGE [flags]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/terminal_console.h"
#include "platform/video.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: kelinst IMAGE [-F<file>] [-O<dir>] [-W<drv>]\n", stderr);
    return 1;
  }
  std::string image = argv[1];
  if (!std::filesystem::is_regular_file(image)) {
    std::fprintf(stderr, "kelinst: %s: no such installer image\n", image.c_str());
    return 1;
  }
  kel::platform::drives_configure_from_environment(image);
  auto dos_path = kel::platform::dos_path_for_host_file(image);
  if (!dos_path) {
    std::fprintf(stderr, "kelinst: %s lies on no mapped drive (see KEL_DRIVE_<L>)\n", image.c_str());
    return 1;
  }
  kel::platform::console_install(kel::platform::make_terminal_console());
  std::vector<const char*> args = {dos_path->c_str()};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  int status = kel::installer_main(static_cast<int>(args.size()), args.data());
  kel::platform::console_shutdown();
  return status;
}
