// What kelpack image demands of its inputs before it writes anything: each
// archive a sound ARJ archive (not an installer image) whose comment is an
// install script with DIR, no archive given twice, none of them the output, and
// a catalog that holds every message the installer shows.
#pragma once

#include "image_command.h"

namespace kel::pack {

// Prints each refusal ("kelpack image: FILE: why"); true when there is none.
bool image_inputs_sound(const ImageOptions& options);

}  // namespace kel::pack
