// Decoding ahead: while the installer's thread creates and writes the files of
// one member, other threads decode the members behind it from a reader of their
// own. The installer's thread takes a member's bytes from them only when the work
// is exactly what it would have done itself: the same packed bytes (the member
// at the input's position, with the same method and sizes), no copy from before
// the member's start (which would need the ring as this thread has it), and the
// same failure at the same point. Everything else it decodes itself, so the
// output, the messages and the input position after a member stay the same.
#pragma once

#include <cstdint>

#if KEL_HOST_DOS
namespace kel {

// The DOS engine runs on one processor: it decodes every member itself.
inline int decode_ahead_threads(bool) { return 0; }
struct DecodeAheadScope {
  DecodeAheadScope(const char*, int) {}
};
inline bool decode_member_ahead() { return false; }

}  // namespace kel
#else
#include <memory>

namespace kel {

class DecodeAhead;

// Threads to decode on beside the installer's, from the processors the machine's
// load leaves free: one fewer than those when the installer writes files
// meanwhile, all of them when it only checks (at most four); none when only one
// is free, where threads would only take turns with the installer's. A setting
// of 0 or more overrides it.
extern int g_decode_ahead_threads;
int decode_ahead_threads(bool only_checking);

// Decoding ahead for the archive just opened, while the scope lasts (the archive
// stays open as long). With no threads, or the clear decoders chosen, nothing is
// done ahead; nor, unless the threads were set, for an archive so small that
// starting them takes longer than decoding it.
class DecodeAheadScope {
 public:
  DecodeAheadScope(const char* archive_dos_path, int threads);
  ~DecodeAheadScope();
  DecodeAheadScope(const DecodeAheadScope&) = delete;
  DecodeAheadScope& operator=(const DecodeAheadScope&) = delete;

 private:
  std::unique_ptr<DecodeAhead> ahead_;
};

// Decodes the current member (the header read last, the input at its packed
// bytes) from the work done ahead, through write_output. False when there is no
// such work: then the caller decodes the member itself.
bool decode_member_ahead();

}  // namespace kel
#endif  // KEL_HOST_DOS
