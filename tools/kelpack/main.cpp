// kelpack: builds, lists, tests and extracts ARJ archives and installer images.
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "archive/decode_ahead.h"
#include "archive/member_decoding.h"
#include "check_command.h"
#include "create_command.h"
#include "disk_inspect.h"
#include "disks_command.h"
#include "extract_command.h"
#include "image_command.h"
#include "inspect.h"
#include "host/progress_bar.h"
#include "host/session.h"
#include "host/shipping_set.h"
#include "set_checks.h"

namespace {

constexpr const char* kVersion = "0.1.0";

void usage(FILE* out) {
  std::fprintf(out,
               "Usage: kelpack COMMAND [OPTION]... ARGUMENT...\n"
               "Build, inspect and check ARJ archives and kel installer images.\n"
               "\n"
               "Commands:\n"
               "  create [--method N] [--best] [--script FILE] [--text GLOB]... [--volume-size SIZE]\n"
               "         ARCHIVE DIR pack DIR's tree into an ARJ archive (methods 0 to 4, default 1);\n"
               "                     --best (-9) packs smaller and slower;\n"
               "                     the install script becomes the archive comment; files matching\n"
               "                     a --text GLOB are text (installed with CR LF line ends);\n"
               "                     --volume-size splits into ARCHIVE, .A01, .A02, ... of SIZE bytes\n"
               "                     each, or as a DOS disk holds: 360K, 720K, 1200K, 1440K\n"
               "  image --output FILE [--code XY] [--catalog FILE] [--engine FILE] [--force]\n"
               "        [--beside ARCHIVE]... [ARCHIVE]...\n"
               "                     make an installer image of up to 10 program archives; each\n"
               "                     must carry an install script with DIR (--force: write it even\n"
               "                     when archives or catalog break the installer's rules; --engine:\n"
               "                     another build of the DOS engine instead of the one built in);\n"
               "                     --beside: an archive (or a set, by its first volume) shipped\n"
               "                     beside the image, checked but not carried: with only these the\n"
               "                     image carries just the catalog\n"
               "  disks --format FORMAT [--output DIR] [image's options] ARCHIVE...\n"
               "                     write a floppy set DISK1.IMG, DISK2.IMG, ... into DIR (default\n"
               "                     .): FORMAT 360K, 720K, 1.2M or 1.44M; disk 1 holds SETUP.EXE\n"
               "                     and each program's first volume, disk N their volume N, cut to\n"
               "                     fit, so \"Insert Disk 0N\" asks for DISKN.IMG\n"
               "  list FILE          list an archive's members and comment, an image's payload, or\n"
               "                     the files on a disk image\n"
               "  test [--clear] [--threads N] FILE\n"
               "                     decode every member and check its CRC-32 (--clear: with the\n"
               "                     plain reference decoders instead of the fast ones; --threads:\n"
               "                     decode on N threads, default all processors, at most 4)\n"
               "                     (exit 0 when all is sound, 1 on any damage); of a disk image,\n"
               "                     every archive of its set (DISK2.IMG ... beside it)\n"
               "  check FILE         everything test does, and every rule the installer needs of the\n"
               "                     member names, install scripts and message catalog (exit 0/1);\n"
               "                     of a disk image (its set) or a folder laid out for shipping,\n"
               "                     also every program offered once and every volume on the disk\n"
               "                     its prompt asks for\n"
               "  extract FILE DIR   extract an archive into DIR as the installer would\n"
               "\n"
               "  --quiet, -q        no progress line (it is drawn on standard error only when that\n"
               "                     is a terminal)\n"
               "  --help             show this help and exit\n"
               "  --version          show the version and exit\n"
               "\n"
               "Exit status: 0 success, 1 damage or failure, 2 usage error.\n");
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool option_value(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value) {
  const std::string& a = args[i];
  if (a == name && i + 1 < args.size()) {
    value = args[++i];
    return true;
  }
  if (a.rfind(name + "=", 0) == 0) {
    value = a.substr(name.size() + 1);
    return true;
  }
  return false;
}

int bad_usage(const char* command);

// kelpack test [--clear] [--threads N] FILE
int test_main(const std::vector<std::string>& args) {
  std::string file, value;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--clear") {
      kel::g_fast_decoders = false;
    } else if (option_value(args, i, "--threads", value)) {
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < 1 || n > 64) return bad_usage("test");
      // The thread that reads the archive decodes alone with one; with more, the
      // others decode ahead of it.
      kel::g_decode_ahead_threads = static_cast<int>(n == 1 ? 0 : n);
    } else if (file.empty() && (args[i].empty() || args[i][0] != '-')) {
      file = args[i];
    } else {
      return bad_usage("test");
    }
  }
  if (file.empty()) return bad_usage("test");
  if (kel::pack::is_disk_image_file(file)) return kel::pack::test_disk_command(file);
  return kel::pack::test_command(file);
}

int bad_usage(const char* command) {
  std::fprintf(stderr, "kelpack %s: bad command line; see 'kelpack --help'\n", command);
  return kel::pack::kExitUsage;
}

// A volume size in bytes, or a disk's name: what a freshly formatted DOS disk of
// that kind holds for files (its size less boot sector, FATs and root folder).
bool volume_size(const std::string& v, uint64_t& bytes) {
  static const struct {
    const char* name;
    uint64_t bytes;
  } kDisks[] = {{"360K", 362496}, {"720K", 730112}, {"1200K", 1213952}, {"1440K", 1457664}};
  for (const auto& d : kDisks) {
    if (v == d.name) {
      bytes = d.bytes;
      return true;
    }
  }
  char* end = nullptr;
  bytes = std::strtoull(v.c_str(), &end, 10);
  return !v.empty() && std::isdigit(static_cast<unsigned char>(v[0])) && *end == '\0';
}

int create_main(const std::vector<std::string>& args) {
  kel::pack::CreateOptions o;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string v;
    if (option_value(args, i, "--method", v)) {
      if (v.size() != 1 || v[0] < '0' || v[0] > '4') {
        std::fprintf(stderr, "kelpack create: --method %s: methods are 0 to 4\n", v.c_str());
        return kel::pack::kExitUsage;
      }
      o.method = v[0] - '0';
    } else if (args[i] == "--best" || args[i] == "-9") {
      o.best = true;
    } else if (option_value(args, i, "--script", v)) {
      o.script = v;
    } else if (option_value(args, i, "--text", v)) {
      o.text_globs.push_back(v);
    } else if (option_value(args, i, "--volume-size", v)) {
      if (!volume_size(v, o.volume_size)) return bad_usage("create");
    } else if (args[i].rfind("--", 0) == 0) {
      return bad_usage("create");
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() != 2) return bad_usage("create");
  o.archive = rest[0];
  o.directory = rest[1];
  return kel::pack::create_command(o);
}

int image_main(const std::vector<std::string>& args) {
  kel::pack::ImageOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string v;
    if (option_value(args, i, "--output", v)) o.output = v;
    else if (option_value(args, i, "--code", v)) o.code = v;
    else if (option_value(args, i, "--catalog", v)) o.catalog = v;
    else if (args[i] == "--force") o.force = true;
    else if (option_value(args, i, "--engine", v)) o.engine = v;
    else if (option_value(args, i, "--beside", v)) o.beside.push_back(v);
    else if (args[i].rfind("--", 0) == 0) return bad_usage("image");
    else o.archives.push_back(args[i]);
  }
  return kel::pack::image_command(o);
}

// kelpack disks --format FORMAT [--output DIR] [image's options] ARCHIVE...
int disks_main(const std::vector<std::string>& args) {
  kel::pack::DisksOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string v;
    if (option_value(args, i, "--format", v)) o.format = v;
    else if (option_value(args, i, "--output", v)) o.folder = v;
    else if (option_value(args, i, "--code", v)) o.image.code = v;
    else if (option_value(args, i, "--catalog", v)) o.image.catalog = v;
    else if (args[i] == "--force") o.image.force = true;
    else if (option_value(args, i, "--engine", v)) o.image.engine = v;
    else if (args[i].rfind("--", 0) == 0) return bad_usage("disks");
    else o.image.beside.push_back(args[i]);
  }
  if (o.format.empty()) return bad_usage("disks");
  return kel::pack::disks_command(o);
}

int run(const std::vector<std::string>& args) {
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
  std::vector<std::string> operands;
  for (auto a = args.begin() + 1; a != args.end(); ++a) {
    if (*a == "--quiet" || *a == "-q")
      kel::pack::g_quiet = true;
    else
      operands.push_back(*a);
  }
  for (const std::string& a : operands) {
    if (a == "--help") {
      usage(stdout);
      return 0;
    }
  }
  if (command == "create") return create_main(operands);
  if (command == "image") return image_main(operands);
  if (command == "disks") return disks_main(operands);
  if (command == "list" && operands.size() == 1)
    return kel::pack::is_disk_image_file(operands[0]) ? kel::pack::list_disk_command(operands[0])
                                                      : kel::pack::list_command(operands[0]);
  if (command == "test") return test_main(operands);
  if (command == "check" && operands.size() == 1) {
    // A floppy set, or a folder laid out for shipping: the set's own checks.
    std::error_code ec;
    if (std::filesystem::is_directory(operands[0], ec) || kel::pack::is_disk_image_file(operands[0]))
      return kel::pack::check_shipping_set(operands[0]);
    return kel::pack::check_command(operands[0]);
  }
  if (command == "extract" && operands.size() == 2) return kel::pack::extract_command(operands[0], operands[1]);
  std::fprintf(stderr, "kelpack: bad command line; see 'kelpack --help'\n");
  return kel::pack::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever goes wrong below ends in a message and a failure status, never in an
  // abort: a half-written output is a temporary file that its owner removes.
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "kelpack: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelpack: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "kelpack: the command stopped on an unexpected error\n");
  }
  return kel::pack::kExitDamage;
}
