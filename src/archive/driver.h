// The archive driver: the installer's one way into an archive, in comment,
// memory or directory mode, with disk prompts and volumes.
#pragma once

#include <cstdint>

namespace kel {

// comment mode: target and comment given; directory mode: target only;
// memory mode: no target. Returns 0, -1 or -2.
int process_archive(const char* archive_path, int32_t start, const char* target, char* comment);

}  // namespace kel
