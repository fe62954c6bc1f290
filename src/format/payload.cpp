/*
 * Reads the installer's locator and payload directory records out of raw byte buffers at fixed
 * offsets.
 */
#include "format/payload.h"

namespace kel {

uint32_t payload_locator_offset(const uint8_t* mz_header) {
  // Bytes 24 and 6 of the MZ header give the relocation table's offset and its entry count: a
  // table at 28 with 3 entries puts the locator at 40.
  return static_cast<uint32_t>(le16(mz_header + 24)) + 4u * le16(mz_header + 6);
}

bool locator_signatures_match(const uint8_t* bytes) {
  return le16(bytes) == kLocatorFirstSignature && le16(bytes + 2) == kLocatorSecondSignature;
}

bool parse_payload_locator(const uint8_t* bytes, PayloadLocator& out) {
  if (!locator_signatures_match(bytes)) return false;
  out.directory_offset = le32(bytes + kLocatorDirectoryOffset);
  out.entry_count = le16(bytes + kLocatorEntryCount);
  out.code[0] = static_cast<char>(bytes[kLocatorCode]);
  out.code[1] = bytes[kLocatorCode] != 0 ? static_cast<char>(bytes[kLocatorCode + 1]) : '\0';
  out.code[2] = '\0';
  return true;
}

void parse_payload_record(const uint8_t* bytes, PayloadRecord& out) {
  for (int i = 0; i < 12; ++i) out.name[i] = static_cast<char>(bytes[kEntryName + i]);
  out.name[12] = '\0';
  out.size = le32(bytes + kEntrySize);
}

}  // namespace kel
