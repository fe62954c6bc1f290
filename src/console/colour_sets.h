// Colour sets from the catalog: messages 98 (colour) and 99 (monochrome) may
// replace the built-in attribute bytes.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace kel {

// Overwrites up to 10 bytes of colour_set from message number's hex values.
void load_colour_set(ColourSet& colour_set, int16_t number);

}  // namespace kel
