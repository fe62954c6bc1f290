// kelpack create --text PATTERN: which files are text. A pattern is matched, as
// in the shell (* ? [...]), against a file's path below the packed folder
// (DOCS/README.TXT) and against its name alone (README.TXT), in either case.
// Patterns that match nothing are told, since the text file would otherwise
// install with LF line ends and nobody would know.
#pragma once

#include <string>
#include <vector>

namespace kel::pack {

class TextPatterns {
 public:
  explicit TextPatterns(std::vector<std::string> patterns);
  // True when name (a path below the folder, '/' between its parts) is text.
  bool matches(const std::string& name);
  // One warning for each pattern that cannot match as meant or matched no file.
  std::vector<std::string> warnings() const;

 private:
  std::vector<std::string> patterns_;
  std::vector<size_t> matched_;
};

}  // namespace kel::pack
