// How a file's lines end. The installer writes each LF of a text member as
// CR LF, so a file whose lines already end in CR LF must not be packed as text:
// it would come out with CR CR LF.
#pragma once

#include <string>

namespace kel::pack {

enum class LineEnds {
  kLf,    // no LF has a CR before it (or there is no LF at all)
  kCrLf,  // every LF has a CR before it
  kMixed,
};

// Reads the file at path through; false with errno set when it cannot be read.
bool read_line_ends(const std::string& path, LineEnds& out);

}  // namespace kel::pack
