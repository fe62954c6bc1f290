// What the Linux host adds beside the core, behind the one decoding entry:
// decoding ahead on other threads and the fast decoders. A host without them
// links decode_extras_none.cpp instead, and the clear decoders do all the work.
#pragma once

#include <cstdint>

namespace kel {

// Decoding ahead for the archive just opened, until extras_archive_end (every
// way out of the archive calls it). Nested calls share the first one's work.
void extras_archive_begin(const char* archive_dos_path, bool only_checking);
void extras_archive_end();

// Decodes the current member as decode_member does, when this build has a faster
// way; false when the clear decoders are to do it.
bool decode_member_extras(uint16_t method, int32_t original_size);

}  // namespace kel
