// A member header read through a shared reader, leaving the input layer as it
// is: what read_header would find at an offset, for the work done ahead.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace kel {

struct PeekedMember {
  uint64_t data_offset = 0;  // the packed bytes start here
  uint8_t archiver_version = 0;
  uint8_t minimum_version = 0;
  uint8_t flags = 0;
  uint16_t method = 0;
  uint16_t file_type = 0;
  uint32_t compressed_size = 0;
  uint32_t original_size = 0;
};

// False where the reading would stop: the end mark, a damaged header, the end
// of the file.
bool peek_member(const platform::SharedReader& reader, uint64_t offset, PeekedMember& member);
// True when check_member would refuse the member.
bool member_refused(const PeekedMember& member);

}  // namespace kel
