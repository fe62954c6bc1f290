// The payload inside the installer's own file: the PayloadLocator behind the MZ
// relocation table and the PayloadEntry records of the payload directory.
#pragma once

#include <cstdint>

#include "format/payload.h"

namespace kel {

// Finds the locator in the open file (DOS handle); false when there is none.
bool read_payload_locator(int handle, PayloadLocator& locator);
// Reads the record at the handle's position and moves behind the file it announces.
bool read_payload_record(int handle, PayloadRecord& record);

// Reads the payload directory of the installer path: fills the program table with
// the payload archives, the catalog offset and the distribution code.
void read_payload_directory();

}  // namespace kel
