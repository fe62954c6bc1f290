// The extras of a host that has none: the clear decoders do all the work.
#include "archive/decode_extras.h"

namespace kel {

void extras_archive_begin(const char*, bool) {}
void extras_archive_end() {}
bool decode_member_extras(uint16_t, int32_t) { return false; }

}  // namespace kel
