// The files kelpack create packs: a strict walk of one host folder. Every folder
// and file must be readable; a symbolic link is packed as the file it names (under
// the link's own name) only when that file lies inside the folder, and a link
// that leads outside, a broken link and anything that is no file or folder are
// errors. Names are the paths below the folder, taken lexically.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel::pack {

struct SourceFile {
  std::string host;  // the host path to read
  std::string name;  // below the folder, '/' separators
};

// Collects the files below folder, sorted by name. Each problem is one text
// ("host path: reason") in errors; the list is complete only when errors is empty.
std::vector<SourceFile> collect_sources(const std::string& folder, std::vector<std::string>& errors);

}  // namespace kel::pack
