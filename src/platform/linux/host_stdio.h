// Host files through stdio, for the builder's writers: seeking, telling and
// cutting a file at 64-bit offsets, and the reason of a failed call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kel::platform {

// fseeko: true when the file is now at offset from whence (SEEK_SET, SEEK_END).
bool seek_host_file(std::FILE* file, int64_t offset, int whence);
// ftello: where the file is, or a negative number when that cannot be told.
int64_t tell_host_file(std::FILE* file);
// ftruncate of the file's descriptor: true when it is now size bytes long.
bool truncate_host_file(std::FILE* file, int64_t size);

// The host path and the reason of the last failed call, as "path: reason".
std::string host_error(const std::string& path, int error_number);

}  // namespace kel::platform
