// kelpack: builds, lists, tests and extracts ARJ archives and installer images.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "extract_command.h"
#include "inspect.h"
#include "session.h"

namespace {

constexpr const char* kVersion = "0.1.0";

void usage(FILE* out) {
  std::fprintf(out,
               "Usage: kelpack COMMAND [OPTION]... ARGUMENT...\n"
               "Build, inspect and check ARJ archives and kel installer images.\n"
               "\n"
               "Commands:\n"
               "  list FILE          list an archive's members and comment, or an image's payload\n"
               "  test FILE          decode every member and check its CRC-32\n"
               "                     (exit 0 when all is sound, 1 on any damage)\n"
               "  extract FILE DIR   extract an archive into DIR as the installer would\n"
               "\n"
               "  --help             show this help and exit\n"
               "  --version          show the version and exit\n"
               "\n"
               "Exit status: 0 success, 1 damage or failure, 2 usage error.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    usage(stderr);
    return kel::pack::kExitUsage;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") {
    usage(stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("kelpack (kel) %s\n", kVersion);
    return 0;
  }
  std::vector<std::string> operands(args.begin() + 1, args.end());
  for (const std::string& a : operands) {
    if (a == "--help") {
      usage(stdout);
      return 0;
    }
  }
  if (command == "list" && operands.size() == 1) return kel::pack::list_command(operands[0]);
  if (command == "test" && operands.size() == 1) return kel::pack::test_command(operands[0]);
  if (command == "extract" && operands.size() == 2) return kel::pack::extract_command(operands[0], operands[1]);
  std::fprintf(stderr, "kelpack: bad command line; see 'kelpack --help'\n");
  return kel::pack::kExitUsage;
}
