/*
 * Works out a Unix time for a build. It uses SOURCE_DATE_EPOCH when that holds a non-negative
 * whole number, otherwise the newest modification time found under the inputs without following
 * links, and otherwise the current time.
 */
#include "host/build_time.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace kel::pack {
namespace {

// The newest modification time below path (the path itself for a file); links
// are not followed.
void newest_below(const std::filesystem::path& path, int64_t& newest) {
  struct stat st{};
  // lstat gives the link's own time rather than its target's. A path that cannot be stat'ed is
  // skipped without error.
  if (::lstat(path.c_str(), &st) != 0) return;
  if (st.st_mtime > newest) newest = st.st_mtime;
  if (!S_ISDIR(st.st_mode)) return;
  std::error_code ec;
  // The walk stops at the first iteration error. Entries that fail lstat are skipped.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (::lstat(it->path().c_str(), &st) == 0 && st.st_mtime > newest) newest = st.st_mtime;
}

}  // namespace

bool source_date_epoch(int64_t& seconds, std::string& error) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return false;
  char* end = nullptr;
  long long value = std::strtoll(epoch, &end, 10);
  // The whole value must parse and must not be negative: "12abc" and "-5" are both rejected.
  if (*end == '\0' && value >= 0) {
    seconds = value;
    return true;
  }
  // The note is set and false is returned, so build_time falls back to modification times.
  error = std::string("SOURCE_DATE_EPOCH=") + epoch + " is no number of seconds; it is not used";
  return false;
}

int64_t build_time(const std::vector<std::string>& inputs, std::string& error) {
  int64_t seconds = 0;
  if (source_date_epoch(seconds, error)) return seconds;
  // Starting at -1 lets a modification time of 0 count as found.
  int64_t newest = -1;
  for (const std::string& input : inputs) newest_below(input, newest);
  return newest >= 0 ? newest : static_cast<int64_t>(std::time(nullptr));
}

}  // namespace kel::pack
