// A later volume of a set given where the whole set is meant (kelpack list,
// test, extract of GAME.A01): the set is read from its first volume, which lies
// beside it, or the user is told which volume to give.
#pragma once

#include <string>

namespace kel::pack {

// When file's name ends in .A01 to .A99 (any case) it is a later volume of a set.
// Returns the host file to read: file itself when it is no later volume; the set's
// first volume (the same name with another extension, .ARJ first, in the same
// folder) with a note in note; or an empty text with error naming the volume to give.
std::string set_start(const std::string& file, std::string& note, std::string& error);

}  // namespace kel::pack
