/*
 * Thin wrappers that pass 64-bit offsets through off_t to fseeko, ftello and ftruncate, and format
 * an errno value with strerror after a host path.
 */
#include "platform/linux/host_stdio.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstring>

namespace kel::platform {

bool seek_host_file(std::FILE* file, int64_t offset, int whence) {
  return ::fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

int64_t tell_host_file(std::FILE* file) { return static_cast<int64_t>(::ftello(file)); }

bool truncate_host_file(std::FILE* file, int64_t size) {
  // Cuts through the descriptor, so bytes still buffered in the FILE are not written first.
  return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
}

std::string host_error(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

}  // namespace kel::platform
