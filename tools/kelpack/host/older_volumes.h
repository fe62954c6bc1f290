// Volumes that follow a new set's last, left by an older and longer set of the
// same name, look like part of this one (in a listing, in a copy of SET.*): they
// are named in a warning, not removed, as a file this run did not write is the
// user's.
#pragma once

#include <string>

namespace kel::pack {

// written: how many files the new set has.
void warn_of_older_volumes(const std::string& archive, int written);

}  // namespace kel::pack
