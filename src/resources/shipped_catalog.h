// The English message catalog INST_ENG.RSC as shipped, built into the builder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kel {

extern const uint8_t kShippedCatalog[];
extern const size_t kShippedCatalogSize;

}  // namespace kel
