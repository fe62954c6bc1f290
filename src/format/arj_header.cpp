#include "format/arj_header.h"

#include "format/little_endian.h"

namespace kel {

void parse_basic_header(uint8_t* buffer, uint16_t size, BasicHeader& h) {
  for (size_t i = size; i < kBasicHeaderBuffer; ++i) buffer[i] = 0;
  h.first_size = buffer[0];
  h.archiver_version = buffer[1];
  h.minimum_version = buffer[2];
  h.host_os = buffer[3];
  h.flags = buffer[4];
  h.method = buffer[5];
  h.file_type = buffer[6];
  h.time_stamp = le32(buffer + 8);
  h.compressed_size = le32(buffer + 12);
  h.original_size = le32(buffer + 16);
  h.file_crc = le32(buffer + 20);
  h.file_mode = le16(buffer + 26);
  h.extended_file_position = (h.flags & kFlagExtFilePosition) ? le32(buffer + 30) : 0;
  // The name starts behind the fixed fields (at the header's end when they claim
  // more than the header holds); the comment follows the name's terminator.
  const uint8_t* end = buffer + size;
  const uint8_t* name = h.first_size < size ? buffer + h.first_size : end;
  const uint8_t* text = name;
  while (*text != 0) ++text;
  ++text;
  if (text > end) text = end;
  h.name = reinterpret_cast<const char*>(name);
  h.comment = reinterpret_cast<const char*>(text);
}

}  // namespace kel
