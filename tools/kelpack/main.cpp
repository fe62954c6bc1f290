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
#include "command_line.h"
#include "create_command.h"
#include "disk_inspect.h"
#include "disks_command.h"
#include "extract_command.h"
#include "image_command.h"
#include "inspect.h"
#include "host/progress_bar.h"
#include "host/session.h"
#include "host/shipping_set.h"
#include "json_listing.h"
#include "set_checks.h"
#include "size_argument.h"

namespace {

constexpr const char* kVersion = "0.1.0";
constexpr const char* kCopyright =
    "Copyright 2026 the kel developers.\n"
    "MIT licence (the file LICENSE): free to use, change, package and ship, with the installers made with it.\n";

// Prints the whole help text to out. run sends it to stdout for --help (exit 0) and to stderr when
// no command is given (usage exit status).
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
               "                     --volume-size splits into ARCHIVE, .A01, .A02, ... of SIZE each:\n"
               "                     bytes, or k/K/M with or without B (K 1024, M 1024 K: 700k, 2M);\n"
               "                     a floppy's size (360K, 720K, 1.2M, 1.44M) is what the disk holds\n"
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
               "  list [--json] FILE list an archive's members and comment, an image's payload, or\n"
               "                     the files on a disk image (--json: as one JSON object, see\n"
               "                     kelpack(1))\n"
               "  test [--clear] [--threads N] FILE\n"
               "                     decode every member and check its CRC-32 (--clear: with the\n"
               "                     plain reference decoders instead of the fast ones; --threads:\n"
               "                     decode on N threads, default all processors, at most 4)\n"
               "                     (exit 0 when all is sound, 1 on any damage); of a disk image,\n"
               "                     every archive of its set (DISK2.IMG ... beside it)\n"
               "  check FILE         everything test does, and every rule the installer needs of the\n"
               "                     member names, install scripts and message catalog; for an image\n"
               "                     also the archives beside it, which the menu offers too (exit 0/1);\n"
               "                     of a disk image (its set) or a folder laid out for shipping,\n"
               "                     also every program offered once and every volume on the disk\n"
               "                     its prompt asks for\n"
               "  extract FILE DIR   extract an archive into DIR as the installer would; an image's\n"
               "                     parts: its catalog and each program archive as NAME.ARJ\n"
               "\n"
               "  --quiet, -q        no progress line (it is drawn on standard error only when that\n"
               "                     is a terminal)\n"
               "  --help             show this help and exit\n"
               "  --version          show the version and exit\n"
               "\n"
               "Exit status: 0 success, 1 damage or failure, 2 usage error.\n"
               "SOURCE_DATE_EPOCH sets the time of archive headers (else the inputs' newest).\n"
               "Manual pages: kelpack(1), kelinst(1), kel-script(5), kel-catalog(5).\n");
}

// Each command's option table for parse_command: the option, the placeholder of its value (nullptr
// for a flag that takes none), and a short alias (nullptr for none); the help text bears out "-9"
// as --best's alias.
const std::vector<kel::pack::OptionSpec> kCreateOptions = {{"--method", "N", nullptr},
                                                           {"--best", nullptr, "-9"},
                                                           {"--script", "FILE", nullptr},
                                                           {"--text", "GLOB", nullptr},
                                                           {"--volume-size", "SIZE", nullptr}};
// --beside may be given several times; image_main takes every value, not only the last.
const std::vector<kel::pack::OptionSpec> kImageOptions = {{"--output", "FILE", nullptr},
                                                          {"--code", "XY", nullptr},
                                                          {"--catalog", "FILE", nullptr},
                                                          {"--engine", "FILE", nullptr},
                                                          {"--force", nullptr, nullptr},
                                                          {"--beside", "ARCHIVE", nullptr}};
// disks accepts image's options except --beside and adds --format; --output names a folder here,
// not a file.
const std::vector<kel::pack::OptionSpec> kDisksOptions = {{"--format", "FORMAT", nullptr},
                                                          {"--output", "DIR", nullptr},
                                                          {"--code", "XY", nullptr},
                                                          {"--catalog", "FILE", nullptr},
                                                          {"--engine", "FILE", nullptr},
                                                          {"--force", nullptr, nullptr}};
// Only --json; list needs no table of its own beyond it.
const std::vector<kel::pack::OptionSpec> kListOptions = {{"--json", nullptr, nullptr}};
// --clear is a flag; --threads takes a value that test_main checks itself.
const std::vector<kel::pack::OptionSpec> kTestOptions = {{"--clear", nullptr, nullptr},
                                                         {"--threads", "N", nullptr}};
// Shared by check and extract, which take operands only.
const std::vector<kel::pack::OptionSpec> kNoOptions = {};

// Prints "kelpack COMMAND: error" on stderr and returns the usage exit status, so each caller can
// return its result directly.
int usage_error(const std::string& command, const std::string& error) {
  std::fprintf(stderr, "kelpack %s: %s\n", command.c_str(), error.c_str());
  return kel::pack::kExitUsage;
}

// kelpack test [--clear] [--threads N] FILE
int test_main(const kel::pack::ParsedCommand& c) {
  // The decoder choice is process-wide and set before any decoding starts, so it also governs the
  // disk-image path below.
  if (c.has("--clear")) kel::g_fast_decoders = false;
  if (c.has("--threads")) {
    const std::string& value = c.last("--threads");
    char* end = nullptr;
    // The end pointer catches trailing text ("4x" leaves end on 'x'). An empty value leaves end on
    // the terminator, so it needs its own test. The accepted range is 1 to 64.
    long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || n < 1 || n > 64)
      return usage_error("test", "--threads " + value + ": give a number of threads from 1 to 64");
    // The thread that reads the archive decodes alone with one; with more, the
    // others decode ahead of it.
    kel::g_decode_ahead_threads = static_cast<int>(n == 1 ? 0 : n);
  }
  // Checked after the options, so a bad --threads value is reported first.
  if (c.operands.size() != 1) return usage_error("test", kel::pack::operands_error(c.operands, "one FILE"));
  // A disk image is tested as a set, through test_disk_command.
  if (kel::pack::is_disk_image_file(c.operands[0])) return kel::pack::test_disk_command(c.operands[0]);
  return kel::pack::test_command(c.operands[0]);
}

int create_main(const kel::pack::ParsedCommand& c) {
  kel::pack::CreateOptions o;
  if (c.has("--method")) {
    const std::string& v = c.last("--method");
    // Exactly one character from '0' to '4': "10", "" and "a" are all refused. For "3", v[0] - '0'
    // gives method 3.
    if (v.size() != 1 || v[0] < '0' || v[0] > '4') return usage_error("create", "--method " + v + ": methods are 0 to 4");
    o.method = v[0] - '0';
  }
  // --best is a flag: present or absent, with no value.
  o.best = c.has("--best");
  if (c.has("--script")) o.script = c.last("--script");
  // Every --text value is kept, not only the last, so several GLOBs all apply.
  if (c.has("--text")) o.text_globs = c.values.at("--text");
  if (c.has("--volume-size")) {
    std::string error;
    // parse_size fills volume_size or writes its reason into error; for example "1.44M" gives
    // 1457664 bytes.
    if (!kel::pack::parse_size(c.last("--volume-size"), o.volume_size, error))
      return usage_error("create", "--volume-size " + error);
  }
  // Operands come in order: ARCHIVE, then DIR.
  if (c.operands.size() != 2) return usage_error("create", kel::pack::operands_error(c.operands, "ARCHIVE and DIR"));
  o.archive = c.operands[0];
  o.directory = c.operands[1];
  return kel::pack::create_command(o);
}

// No operand count is checked here; image_command receives any number of archives, including none
// when only --beside is given.
int image_main(const kel::pack::ParsedCommand& c) {
  kel::pack::ImageOptions o;
  if (c.has("--output")) o.output = c.last("--output");
  if (c.has("--code")) o.code = c.last("--code");
  if (c.has("--catalog")) o.catalog = c.last("--catalog");
  if (c.has("--engine")) o.engine = c.last("--engine");
  // --force is a flag; its absence leaves the installer's rules enforced.
  o.force = c.has("--force");
  if (c.has("--beside")) o.beside = c.values.at("--beside");
  o.archives = c.operands;
  return kel::pack::image_command(o);
}

// kelpack disks --format FORMAT [--output DIR] [image's options] ARCHIVE...
int disks_main(const kel::pack::ParsedCommand& c) {
  kel::pack::DisksOptions o;
  // --format is required. Its value is passed on unchecked; disks_command judges it.
  if (!c.has("--format")) return usage_error("disks", "give --format 360K, 720K, 1.2M or 1.44M");
  o.format = c.last("--format");
  if (c.has("--output")) o.folder = c.last("--output");
  if (c.has("--code")) o.image.code = c.last("--code");
  if (c.has("--catalog")) o.image.catalog = c.last("--catalog");
  if (c.has("--engine")) o.image.engine = c.last("--engine");
  o.image.force = c.has("--force");
  // The ARCHIVE operands go into the image options' beside list, not its archives list, before
  // disks_command receives them.
  o.image.beside = c.operands;
  return kel::pack::disks_command(o);
}

// Dispatches one command line: global flags are handled first, then the command is looked up, its
// options are parsed against its table, and it is handed to its handler. Every usage mistake
// returns the usage exit status.
int run(const std::vector<std::string>& args) {
  if (args.empty()) {
    usage(stderr);
    return kel::pack::kExitUsage;
  }
  const std::string& command = args[0];
  // --help and -h are recognised here only as the first argument. After the command, only --help
  // counts (see below).
  if (command == "--help" || command == "-h") {
    usage(stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("kelpack (kel) %s\n%s", kVersion, kCopyright);
    return 0;
  }
  std::vector<std::string> operands;
  // --quiet and -q are stripped from anywhere after the command before parsing, so no option table
  // needs to list them. Either one sets the global g_quiet.
  for (auto a = args.begin() + 1; a != args.end(); ++a) {
    if (*a == "--quiet" || *a == "-q")
      kel::pack::g_quiet = true;
    else
      operands.push_back(*a);
  }
  // --help after the command prints help before parse_command runs, so it wins even when the other
  // options are wrong. A "-h" here stays an operand.
  for (const std::string& a : operands) {
    if (a == "--help") {
      usage(stdout);
      return 0;
    }
  }
  // Maps each command name to its option table. The names are distinct, so the scan below finds at
  // most one.
  const struct {
    const char* name;
    const std::vector<kel::pack::OptionSpec>* options;
  } kCommands[] = {{"create", &kCreateOptions}, {"image", &kImageOptions}, {"disks", &kDisksOptions},
                   {"list", &kListOptions},     {"test", &kTestOptions},   {"check", &kNoOptions},
                   {"extract", &kNoOptions}};
  const std::vector<kel::pack::OptionSpec>* options = nullptr;
  for (const auto& k : kCommands)
    if (command == k.name) options = k.options;
  // An unknown command is reported before any parsing, with the list of valid names.
  if (options == nullptr) {
    std::fprintf(stderr,
                 "kelpack: %s: no such command; the commands are create, image, disks, list, test, check and "
                 "extract "
                 "(see kelpack --help)\n",
                 command.c_str());
    return kel::pack::kExitUsage;
  }
  kel::pack::ParsedCommand c;
  std::string error;
  // parse_command separates the options, by the table, from c.operands. On failure its message is
  // prefixed with the command.
  if (!kel::pack::parse_command(command, *options, operands, c, error)) return usage_error(command, error);
  if (command == "create") return create_main(c);
  if (command == "image") return image_main(c);
  if (command == "disks") return disks_main(c);
  if (command == "test") return test_main(c);
  // extract takes exactly FILE and DIR and no options.
  if (command == "extract") {
    if (c.operands.size() != 2) return usage_error(command, kel::pack::operands_error(c.operands, "FILE and DIR"));
    return kel::pack::extract_command(c.operands[0], c.operands[1]);
  }
  // Only list and check remain at this point; each takes exactly one FILE.
  if (c.operands.size() != 1) return usage_error(command, kel::pack::operands_error(c.operands, "one FILE"));
  const std::string& file = c.operands[0];
  // Decided once, because both list and check branch on it.
  bool disk = kel::pack::is_disk_image_file(file);
  if (command == "list") {
    // Four forms: disk image or not, times JSON or text.
    if (c.has("--json") && disk) return kel::pack::list_disk_json_command(file);
    if (disk) return kel::pack::list_disk_command(file);
    return c.has("--json") ? kel::pack::list_json_command(file) : kel::pack::list_command(file);
  }
  // A floppy set, or a folder laid out for shipping: the set's own checks.
  std::error_code ec;
  // The error_code overload of is_directory returns false for a missing path instead of throwing,
  // and check_command then reports the missing file.
  if (std::filesystem::is_directory(file, ec) || disk) return kel::pack::check_shipping_set(file);
  return kel::pack::check_command(file);
}

}  // namespace

// argv[0] is dropped, so run sees the command as args[0].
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
  // Reached only after an exception; normal paths return run's own status from inside the try.
  return kel::pack::kExitDamage;
}
