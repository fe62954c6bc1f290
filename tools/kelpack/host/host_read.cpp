/*
 * Checks and reads host files with POSIX calls and refuses anything fstat does not report as a
 * regular file, with errors worded as 'path: reason'.
 */
#include "host/host_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/staged_output.h"

namespace kel::pack {

bool host_file_readable(const std::string& path, std::string& error) {
  // O_NONBLOCK lets a FIFO open without a writer, so the type check refuses it instead of hanging.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = host_error(path, errno);
    return false;
  }
  struct stat st;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular) error = S_ISDIR(st.st_mode) ? path + ": a folder, not a file" : path + ": not a regular file";
  ::close(fd);
  return regular;
}

bool read_host_file(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before it is refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = host_error(path, errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? path + ": a folder, not a file" : path + ": not a regular file";
    ::close(fd);
    return false;
  }
  out.clear();
  // The reserve uses fstat's size, but the loop reads until read returns 0, so out holds what was
  // actually read.
  out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; any other error leaves out partly filled.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = host_error(path, errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return true;
}

}  // namespace kel::pack
