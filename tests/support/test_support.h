// Helpers shared by the tests: temporary folders and small file utilities.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kel {

// A fresh temporary folder per test, removed afterwards.
class TempDirs {
 public:
  TempDirs();
  ~TempDirs();
  const std::string& root() const { return root_; }
  // Makes root/relative (and its parents) and returns its host path.
  std::string make(const std::string& relative);
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  std::string root_;
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void write_file(const std::string& path, const std::string& text);
std::vector<uint8_t> read_file(const std::string& path);
bool file_exists(const std::string& path);
// Every file below root, by upper-cased relative path (DOS names ignore case).
std::map<std::string, std::vector<uint8_t>> tree_of(const std::string& root);
// Runs a shell command; returns its exit status.
int run_command(const std::string& command);
// Runs a shell command and collects its standard output.
std::string run_output(const std::string& command, int* status = nullptr);

}  // namespace kel
