#include "host/staged_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/linux/signals.h"

namespace kel::pack {
namespace {

// The temporary files open now, for the signal handler: an interrupted run
// (Ctrl-C, a closed terminal, kill) removes them as a failed one does.
constexpr int kWatchedFiles = 256;
std::atomic<char*> g_watched[kWatchedFiles];

void remove_watched_and_die(int signal_number) {
  for (std::atomic<char*>& slot : g_watched)
    if (char* path = slot.load()) ::unlink(path);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void install_handlers() {
  static bool handlers = [] {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(s, remove_watched_and_die);
    return true;
  }();
  (void)handlers;
}

int watch(const char* path) {
  for (int i = 0; i < kWatchedFiles; ++i) {
    char* expected = nullptr;
    char* copy = ::strdup(path);
    if (copy != nullptr && g_watched[i].compare_exchange_strong(expected, copy)) return i;
    std::free(copy);
  }
  return -1;  // more files than slots: those few are left to the ordinary clean-up
}

void unwatch(int slot) {
  if (slot >= 0) std::free(g_watched[slot].exchange(nullptr));
}

}  // namespace

bool same_host_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

StagedOutputs::~StagedOutputs() {
  for (Staged& s : staged_) {
    if (s.file != nullptr) std::fclose(s.file);
    ::unlink(s.temp_path.c_str());
    unwatch(s.watch_slot);
  }
}

std::FILE* StagedOutputs::open(const std::string& final_path, std::string& error) {
  install_handlers();
  // The ending signals wait on this thread while the temporary file is made and
  // registered, so that the handler finds it. (Outputs are opened while kelpack's
  // packing helpers are not running, so no other thread takes the signal meanwhile.)
  platform::EndingSignalsHeld held;
  std::string temp = final_path + ".kelpack-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = host_error(final_path, errno);
    return nullptr;
  }
  // mkstemp makes the file private; the archive gets the mode a new file would get.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = host_error(final_path, errno);
    ::close(fd);
    ::unlink(name.data());
    return nullptr;
  }
  staged_.push_back({final_path, name.data(), file, watch(name.data())});
  return file;
}

bool StagedOutputs::commit(std::string& error) {
  bool ok = true;
  for (Staged& s : staged_) {
    bool failed = std::ferror(s.file) != 0;
    int saved = failed ? EIO : 0;
    if (std::fflush(s.file) != 0 && !failed) {
      failed = true;
      saved = errno;
    }
    if (std::fclose(s.file) != 0 && !failed) {
      failed = true;
      saved = errno;
    }
    s.file = nullptr;
    if (failed && ok) {
      error = host_error(s.final_path, saved);
      ok = false;
    }
  }
  if (!ok) return false;
  size_t renamed = 0;
  for (Staged& s : staged_) {
    if (::rename(s.temp_path.c_str(), s.final_path.c_str()) != 0) {
      error = host_error(s.final_path, errno);
      break;
    }
    unwatch(s.watch_slot);
    ++renamed;
  }
  staged_.erase(staged_.begin(), staged_.begin() + static_cast<long>(renamed));
  return staged_.empty();
}

}  // namespace kel::pack
