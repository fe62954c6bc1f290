// The archive driver: the installer's one way into an archive, in comment,
// memory or directory mode, with disk prompts and volumes.
#pragma once

#include <cstdint>

namespace kel {

// comment mode: target and comment given; directory mode: target only;
// memory mode: no target. Returns 0, -1 or -2.
int process_archive(const char* archive_path, int32_t start, const char* target, char* comment);

// Rewrites an archive path (80-byte buffer) to the volume after finished_volume:
// the text behind the last '.' becomes A01, A02, ... False without a '.'.
bool next_volume_path(char* archive_path, int finished_volume);

}  // namespace kel
