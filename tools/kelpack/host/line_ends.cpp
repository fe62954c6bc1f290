/*
 * Classifies a file's line ends in one pass over 64 KiB blocks.
 */
#include "host/line_ends.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace kel::pack {

bool read_line_ends(const std::string& path, LineEnds& out) {
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) return false;
  std::vector<unsigned char> buffer(size_t{1} << 16);
  // after_cr carries across block boundaries, so a CR ending one block followed by an LF starting
  // the next still counts as CR LF.
  bool after_cr = false, lone_lf = false, lf_after_cr = false;
  for (;;) {
    size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
    for (size_t i = 0; i < got; ++i) {
      unsigned char b = buffer[i];
      if (b == '\n') (after_cr ? lf_after_cr : lone_lf) = true;
      after_cr = b == '\r';
    }
    if (got < buffer.size()) break;
  }
  if (std::ferror(in.get())) {
    if (errno == 0) errno = EIO;
    return false;
  }
  // For 'a\r\nb\n' both flags are set, giving kMixed.
  out = !lf_after_cr ? LineEnds::kLf : !lone_lf ? LineEnds::kCrLf : LineEnds::kMixed;
  return true;
}

}  // namespace kel::pack
