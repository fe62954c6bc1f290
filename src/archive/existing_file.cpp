#include "archive/existing_file.h"

#include "format/crc32.h"
#include "platform/files.h"

namespace kel {
namespace {

// Reads a file back as the member's bytes: in text mode each CR LF is the
// member's LF (the installer wrote every LF as CR LF; a CR of the member's own
// stays a CR).
struct ReadBack {
  uint32_t size;
  bool text;
  uint32_t crc = 0xFFFFFFFFu;
  uint32_t taken = 0;     // member bytes read back
  long long end = 0;      // file offset behind the last of them
  bool more = false;      // a file byte beyond the member's size
  bool carriage = false;  // text: a CR read, its meaning not yet known

  void take(uint8_t b, long long behind) {
    if (taken == size) {
      more = true;
      return;
    }
    crc = crc_extend(crc, &b, 1);
    ++taken;
    end = behind;
  }
  void add(uint8_t b, long long position) {
    if (text && carriage) {
      carriage = false;
      if (b == '\n') return take('\n', position + 1);
      take('\r', position);
    }
    if (text && b == '\r') {
      carriage = true;
      return;
    }
    take(b, position + 1);
  }
  void finish(long long length) {
    if (carriage) take('\r', length);
  }
};

}  // namespace

ExistingFile existing_file_holds(const char* path, uint32_t size, uint32_t crc, bool text, bool whole) {
  ExistingFile result;
  int handle = platform::dos_open(path, platform::OpenAccess::read);
  if (handle < 0) return result;
  ReadBack back{size, text};
  uint8_t piece[256];
  long long position = 0;
  // A part of a split member is followed by the rest: only its own bytes count.
  while (!back.more && (whole || back.taken < size || back.carriage)) {
    long got = platform::dos_read(handle, piece, sizeof piece);
    if (got <= 0) break;
    for (long i = 0; i < got && !back.more; ++i) back.add(piece[i], position + i);
    position += got;
  }
  back.finish(position);
  platform::dos_close(handle);
  result.holds = back.taken == size && (back.crc ^ 0xFFFFFFFFu) == crc && !(whole && back.more);
  result.end = back.end;
  return result;
}

}  // namespace kel
