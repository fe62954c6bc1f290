/*
 * Implements the shared test helpers. They cover a per-test temporary folder deleted with its
 * contents on destruction, whole-file reads and writes, and a case-folded snapshot of a folder
 * tree. Two ways to run a shell command each reduce its wait status to an exit code.
 */
#include "test_support.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel {

TempDirs::TempDirs() {
  std::string base = std::filesystem::temp_directory_path().string();
  // KEL_TEST_TMP, when set, replaces the system temporary folder and is created if absent.
  if (const char* t = ::getenv("KEL_TEST_TMP")) {
    base = t;
    std::filesystem::create_directories(base);
  }
  std::string pattern = base + "/kel-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, nul-terminated copy; a failure
  // aborts the whole test program.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) std::abort();
  root_ = buf.data();
}

// Owner read, write and execute permissions are added to every entry first, so that read-only
// folders can be emptied. The error_code overloads keep the destructor from throwing.
TempDirs::~TempDirs() {
  std::error_code ec;
  // Read-only files do not stop the clean-up.
  for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

std::string TempDirs::make(const std::string& relative) {
  std::string p = path(relative);
  std::filesystem::create_directories(p);
  return p;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Parent folders are made first; a file that cannot be opened is silently left unwritten.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::string& path, const std::string& text) {
  write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A missing file reads as an empty vector.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// Only regular files are kept, keyed by upper-cased relative path: sub/a.txt becomes SUB/A.TXT.
// Two names that differ only in case share one key, and the one read last wins.
std::map<std::string, std::vector<uint8_t>> tree_of(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string rel = std::filesystem::relative(e.path(), root).string();
    for (char& ch : rel) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    out[rel] = read_file(e.path().string());
  }
  return out;
}

// std::system's wait status is decoded, and a shell that did not exit normally, such as one killed
// by a signal, gives -1.
int run_command(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads standard output to its end before pclose. Standard error is not captured unless the
// command redirects it, and status is left untouched when popen fails.
std::string run_output(const std::string& command, int* status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = ::pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

}  // namespace kel
