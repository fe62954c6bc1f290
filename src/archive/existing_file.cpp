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
  long long end;          // file offset behind the last member byte read back
  uint32_t crc = 0xFFFFFFFFu;
  uint32_t taken = 0;     // member bytes read back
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
  void add_text(uint8_t b, long long position) {
    if (carriage) {
      carriage = false;
      if (b == '\n') return take('\n', position + 1);
      take('\r', position);
    }
    if (b == '\r') {
      carriage = true;
      return;
    }
    take(b, position + 1);
  }
  // n file bytes that begin at file offset position.
  void add(const uint8_t* bytes, long n, long long position) {
    if (text) {
      for (long i = 0; i < n && !more; ++i) add_text(bytes[i], position + i);
      return;
    }
    uint32_t wanted = size - taken;
    uint32_t used = static_cast<unsigned long>(n) < wanted ? static_cast<uint32_t>(n) : wanted;
    crc = crc_extend(crc, bytes, used);
    taken += used;
    end = position + used;
    more = static_cast<long>(used) < n;
  }
  void finish(long long length) {
    if (carriage) take('\r', length);
  }
};

}  // namespace

ExistingFile existing_file_holds(const char* path, long long from, uint32_t size, uint32_t crc, bool text,
                                 bool whole) {
  ExistingFile result;
  int handle = platform::dos_open(path, platform::OpenAccess::read);
  if (handle < 0) return result;
  if (platform::dos_seek(handle, from, platform::SeekOrigin::start) != from) {
    platform::dos_close(handle);
    return result;
  }
  ReadBack back{size, text, from};
  uint8_t piece[256];
  long long position = from;
  // A part of a split member is followed by the rest: only its own bytes count.
  while (!back.more && (whole || back.taken < size || back.carriage)) {
    long got = platform::dos_read(handle, piece, sizeof piece);
    if (got <= 0) break;
    back.add(piece, got, position);
    position += got;
  }
  back.finish(position);
  platform::dos_close(handle);
  result.holds = back.taken == size && (back.crc ^ 0xFFFFFFFFu) == crc && !(whole && back.more);
  result.end = back.end;
  return result;
}

}  // namespace kel
