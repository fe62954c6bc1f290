// Where the archive writers get the files they write: the builder stages them
// beside their final names (a failed run leaves no half-written archive).
#pragma once

#include <cstdio>
#include <string>

namespace kel::pack {

class OutputFiles {
 public:
  // A file that becomes final_path, open for writing; null with the reason in
  // error (host path and reason) when it cannot be made.
  virtual std::FILE* open(const std::string& final_path, std::string& error) = 0;

 protected:
  ~OutputFiles() = default;
};

}  // namespace kel::pack
