// Names of the volumes of a multi-volume ARJ archive: the archive itself, then
// the same name with the extension A01, A02, ... (the number of the volume just
// finished). The two digits are the ones shown when the user is asked for a disk.
#pragma once

#include <stddef.h>

namespace kel {

// The two digits of a volume number and a NUL; past 99 they start again at 00.
void volume_digits(int volume, char out[3]);
// Rewrites path (a buffer of size bytes) to the name of the volume after
// finished_volume: the text behind the last '.' becomes 'A' and its two digits.
// False, with path unchanged, when there is no '.' or no room for the new text.
bool next_volume_name(char* path, size_t size, int finished_volume);

}  // namespace kel
