// Packing one large file into an archive a stretch at a time, so memory stays a
// few MiB whatever the file's size: the member header goes out with its sizes and
// CRC still unknown and is rewritten in place once the file has been read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "arj_writer.h"

namespace kel::pack {

// How much of the file is read and packed at once.
constexpr size_t kStreamStretch = size_t{1} << 20;

// Appends the member of the host file to out (the archive, open for writing, at
// its end): record gives everything but the method, sizes and CRC. Packed with
// method when that shrinks the file, else stored. on_progress, when given, hears
// how many bytes of the file have been read so far. False with "path: reason"
// in error.
bool write_streamed_member(std::FILE* out, const std::string& archive, const std::string& host, MemberRecord record, int method, bool best,
                           void (*on_progress)(uint64_t done, void* context), void* context, std::string& error);

}  // namespace kel::pack
