// The installer image's payload: the PayloadLocator behind the MZ relocation
// table, and the PayloadEntry records of the payload directory, each followed by
// its file's bytes. All numbers little-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "format/little_endian.h"

namespace kel {

constexpr int kMzHeaderRead = 28;  // as much of the MZ header as the locator needs
constexpr int kLocatorSize = 14;
constexpr int kPayloadEntrySize = 43;
constexpr uint16_t kLocatorFirstSignature = 0x41FE;
constexpr uint16_t kLocatorSecondSignature = 0x7410;
// Where the fields lie in the locator and in a payload record.
constexpr int kLocatorDirectoryOffset = 6;
constexpr int kLocatorEntryCount = 10;
constexpr int kLocatorCode = 12;
constexpr int kEntryAttribute = 21;
constexpr int kEntryTime = 22;
constexpr int kEntryDate = 24;
constexpr int kEntrySize = 26;
constexpr int kEntryName = 30;

struct PayloadLocator {
  uint32_t directory_offset = 0;
  uint16_t entry_count = 0;
  char code[3] = {};  // at most two characters; a NUL ends it early
};

struct PayloadRecord {
  char name[13] = {};
  uint32_t offset = 0;  // first byte of the file's data (set by the reader)
  uint32_t size = 0;
};

// The file offset of the locator: the relocation table's offset plus four bytes
// for each relocation entry, from the first kMzHeaderRead bytes of the file.
uint32_t payload_locator_offset(const uint8_t* mz_header);
// True when the kLocatorSize bytes carry both signatures.
bool locator_signatures_match(const uint8_t* bytes);
// The locator's values; false when the signatures do not match.
bool parse_payload_locator(const uint8_t* bytes, PayloadLocator& locator);
// The name and size of a kPayloadEntrySize-byte record (offset stays as it is).
void parse_payload_record(const uint8_t* bytes, PayloadRecord& record);

}  // namespace kel
