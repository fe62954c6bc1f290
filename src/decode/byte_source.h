// Where a fast decoder takes a member's packed bytes from, and how it gives up on
// a member: the archive's input layer on the installer's own thread, or a reader
// of its own on a thread that decodes ahead.
#pragma once

#include <cstdint>

namespace kel {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The member's next bytes, at most limit of them (limit > 0); false when the
  // archive has ended.
  virtual bool next(const uint8_t*& begin, const uint8_t*& end, uint32_t limit) = 0;
  // True when n more bytes than those handed out exist in the archive.
  virtual bool has(uint32_t n) = 0;
  // The input moves by delta bytes from behind those handed out.
  virtual void move(int32_t delta) = 0;
};

// A member that cannot be decoded: the message that tells why (101 or 103).
struct DecodeFailure {
  int16_t message;
};

}  // namespace kel
