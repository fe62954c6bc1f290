// The installer's DOS engine (SETUP.EXE without payload), as the build made it:
// the MZ load image that every installer image starts with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kel::pack {

extern const uint8_t kDosEngine[];
extern const size_t kDosEngineSize;

}  // namespace kel::pack
