// kelpack create on inputs of any bytes: an install script, a --text pattern and
// a tree of files with names of any bytes (no '/', so the fuzzer's tree stays in
// its folder). Whatever create accepts must decode sound: every member of every
// archive it writes reads back to its CRC. (The rule checks of kelpack check are
// stricter than create on purpose: create warns where check refuses, e.g. an
// unknown script keyword, which the installer passes over.) Input: a byte for the method, a byte for
// the volume size, then NUL-separated fields: script, pattern, then name and
// content pairs.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/decode_ahead.h"
#include "create_command.h"
#include "checks/archive_test.h"
#include "host/session.h"

namespace {

const std::string& work_folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kel-fuzz-create-XXXXXX";
    return std::string(::mkdtemp(tmpl));
  }();
  return dir;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  if (size < 2 || size > 8192) return 0;
  kel::pack::CreateOptions o;
  o.method = data[0] % 5;
  o.volume_size = data[1] < 16 ? 0 : 1024 + 64u * data[1];
  std::vector<std::string> fields(1);
  for (size_t i = 2; i < size; ++i) {
    if (data[i] == 0) fields.emplace_back();
    else fields.back().push_back(static_cast<char>(data[i]));
  }
  std::error_code ec;
  fs::remove_all(work_folder(), ec);
  fs::create_directories(work_folder() + "/tree", ec);
  write(work_folder() + "/script", fields[0]);
  o.script = work_folder() + "/script";
  if (fields.size() > 1 && !fields[1].empty()) o.text_globs.push_back(fields[1]);
  for (size_t i = 2; i + 1 < fields.size() && i < 2 + 2 * 8; i += 2) {
    const std::string& name = fields[i];
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) continue;
    write(work_folder() + "/tree/" + name, fields[i + 1]);
  }
  o.archive = work_folder() + "/OUT.ARJ";
  o.directory = work_folder() + "/tree";
  kel::g_decode_ahead_threads = 0;
  // create's warnings go to standard error, where the fuzzer reports: not while it runs.
  std::fflush(stderr);
  int saved = ::dup(2), null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 2);
  int created = kel::pack::create_command(o);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(null);
  if (created != kel::pack::kExitOk) return 0;
  std::string dos = kel::pack::open_session(o.archive);
  if (dos.empty() || kel::pack::test_archive(dos, 0) != 0) __builtin_trap();
  return 0;
}
