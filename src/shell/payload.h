// The payload inside the installer's own file: the PayloadLocator behind the MZ
// relocation table and the PayloadEntry records of the payload directory.
#pragma once

#include <cstdint>

namespace kel {

constexpr uint16_t kLocatorFirstSignature = 0x41FE;
constexpr uint16_t kLocatorSecondSignature = 0x7410;
constexpr int kMzHeaderRead = 28;
constexpr int kLocatorSize = 14;
constexpr int kPayloadEntrySize = 43;

struct PayloadLocator {
  uint32_t directory_offset = 0;
  uint16_t entry_count = 0;
  char code[3] = {};  // at most two characters; a NUL ends it early
};

struct PayloadRecord {
  char name[13] = {};
  uint32_t offset = 0;  // first byte of the file's data
  uint32_t size = 0;
};

// Finds the locator in the open file (DOS handle); false when there is none.
bool read_payload_locator(int handle, PayloadLocator& locator);
// Reads the record at the handle's position and moves behind the file it announces.
bool read_payload_record(int handle, PayloadRecord& record);

// Reads the payload directory of the installer path: fills the program table with
// the payload archives, the catalog offset and the distribution code.
void read_payload_directory();

}  // namespace kel
