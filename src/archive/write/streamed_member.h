// Packing one large file into an archive a stretch at a time, so memory stays a
// few MiB whatever the file's size: the member header goes out with its sizes and
// CRC still unknown and is rewritten in place once the file has been read. In a
// volume set the file is written as parts, each the longest stretch from where
// the one before ended that fits the room left in its volume.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/write/arj_writer.h"

namespace kel::pack {

// How much of the file is read and packed at once.
constexpr size_t kStreamStretch = size_t{1} << 20;

struct StreamedPart {
  // Asked for.
  uint64_t from = 0;             // where in the file the part begins
  uint64_t budget = UINT64_MAX;  // the most bytes its data may take (a volume's room)
  // Given back.
  uint64_t consumed = 0;  // bytes of the file it holds
  uint64_t written = 0;   // bytes added to the archive: header and data
  bool last = false;      // it holds the rest of the file
};

// Appends one member, or one part of a member, of the host file to out (the
// archive or volume, open for writing, at its end): record gives everything but
// the method, sizes and CRC, and kFlagVolume is added when the file goes on in
// a later part. Packed with method when that holds more of the file than storing
// it in the budget, else stored. on_progress, when given, hears how many bytes of
// the file (from its start) are packed so far. False with "path: reason" in error.
bool write_streamed_part(std::FILE* out, const std::string& archive, const std::string& host, MemberRecord record,
                         int method, bool best, StreamedPart& part, void (*on_progress)(uint64_t done, void* context),
                         void* context, std::string& error);

}  // namespace kel::pack
