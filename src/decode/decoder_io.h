// The decoders' two ends and how they fail. Packed bytes come in from a source
// and decoded bytes go out to a sink; a decoder knows nothing of archives, files
// or messages. What a failure means to the user is the archive layer's to say.
#pragma once

#include <cstdint>

namespace kel {

// A byte of the decoders' ring. The DOS engine keeps the ring in a segment of
// its own (its one data segment has no room for it), reached through GS; on
// Linux it is plain memory.
#if KEL_HOST_DOS
using RingByte = __attribute__((address_space(256))) uint8_t;
#else
using RingByte = uint8_t;
#endif

// Where a member's packed bytes come from: the archive's input on the
// installer's thread, a reader of its own on a thread that decodes ahead, or a
// buffer in a test.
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

// Takes the decoded bytes of a member, in order.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void take(const uint8_t* data, uint32_t n) = 0;
};

enum class DecodeError : uint8_t {
  none = 0,
  bad_code,   // a damaged code table or a match from beyond the ring
  truncated,  // the archive ended inside the member's packed bytes
  overrun,    // the member wants more bits than its packed bytes hold
};

// A well-formed member takes no more bits than its packed bytes hold; the
// readers look ahead of the bits they use (16 bits, and method 4 another word of
// 16), so they may fetch up to this many bytes past them. Fetching more is
// damage: the member's code goes on beyond its own data (a member that claims an
// original size far above what its data encodes would otherwise make gigabytes
// of output from zero bits).
constexpr uint32_t kReadAheadBytes = 4;

// How the fast decoders give up on a member inside their loops; their entries
// may let it out, the clear decoders never throw.
struct DecodeFailure {
  DecodeError error;
};

}  // namespace kel
