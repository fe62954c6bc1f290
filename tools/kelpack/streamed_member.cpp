/*
 * Writes one archive member from a host file without holding the file whole in memory. A
 * placeholder header is written first. The file is then read in kStreamStretch pieces; each piece
 * is packed with the last kHistory bytes kept before it as match history, while the CRC and sizes
 * are counted. When packing does not shrink the file, store_instead rewrites the body stored.
 * Last, the real header overwrites the placeholder. out must be seekable and positioned where the
 * member begins; it is left at its end.
 */
#include "streamed_member.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "bit_writer.h"
#include "compressor.h"
#include "staged_output.h"

namespace kel::pack {
namespace {

// The farthest back any method's match reaches.
constexpr size_t kHistory = 26624;
// Sizes are signed 32-bit in the installer.
constexpr uint64_t kLargestMember = uint64_t{1} << 31;

// Closes the file on every return path. Copying is deleted, so no second fclose can happen.
class HostFile {
 public:
  explicit HostFile(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {}
  ~HostFile() {
    if (f_ != nullptr) std::fclose(f_);
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  std::FILE* get() const { return f_; }

 private:
  std::FILE* f_;
};

// n == 0 skips fwrite entirely and counts as success.
bool put(std::FILE* out, const uint8_t* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, out) == n; }

// Copies the file after the header at body, stored, in place of a packed form
// that did not shrink it; the file must still be what was packed.
bool store_instead(std::FILE* out, off_t body, const std::string& host, uint64_t size, uint32_t crc,
                   std::string& error) {
  // The host file is read a second time, because the packed body in out is being overwritten from
  // body on.
  HostFile in(host);
  if (in.get() == nullptr) {
    error = host_error(host, errno);
    return false;
  }
  // Buffered packed bytes are flushed before the seek, so none land after the stored copy.
  if (std::fflush(out) != 0 || ::fseeko(out, body, SEEK_SET) != 0) return false;
  std::vector<uint8_t> buffer(kStreamStretch);
  uint64_t copied = 0;
  uint32_t again = 0;
  for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;) {
    copied += got;
    // Stops once more than size bytes have been read, meaning the file grew since it was packed.
    if (copied > size) break;
    again = crc32(buffer.data(), got, again);
    if (!put(out, buffer.data(), got)) return false;
  }
  // A length or CRC that differs from the packed pass means the stored copy would not match the
  // header.
  if (copied != size || again != crc) {
    error = host + ": the file changed while it was packed";
    return false;
  }
  // The longer packed form is cut off behind the stored one.
  return std::fflush(out) == 0 && ::ftruncate(::fileno(out), body + static_cast<off_t>(size)) == 0;
}

}  // namespace

bool write_streamed_member(std::FILE* out, const std::string& archive, const std::string& host, MemberRecord record, int method, bool best,
                           void (*on_progress)(uint64_t, void*), void* context, std::string& error) {
  // Keeps an error already set, for example by store_instead, and otherwise reports errno against
  // the archive.
  auto write_failed = [&] {
    if (error.empty()) error = host_error(archive, errno);
    return false;
  };
  HostFile in(host);
  if (in.get() == nullptr) {
    error = host_error(host, errno);
    return false;
  }
  // The header's position is kept so the real header can overwrite the placeholder later.
  off_t header_at = ::ftello(out);
  if (header_at < 0) return write_failed();
  record.method = static_cast<uint8_t>(method);
  // Zero sizes and CRC fill the placeholder; the final header must come out the same length, which
  // is checked below.
  record.packed_size = record.original_size = record.crc = 0;
  const std::vector<uint8_t> placeholder = member_header(record);
  if (!put(out, placeholder.data(), placeholder.size())) return write_failed();

  // The stretch read last follows the history kept from before it.
  std::vector<uint8_t> window(kHistory + kStreamStretch);
  std::vector<uint8_t> packed;
  BitWriter bits(packed);
  // Counts the bytes kept from earlier stretches at the window's start; 0 for the first one.
  size_t history = 0;
  uint64_t size = 0, packed_size = 0;
  uint32_t crc = 0;
  for (;;) {
    size_t got = std::fread(window.data() + history, 1, kStreamStretch, in.get());
    if (got == 0) break;
    size += got;
    // Counted after each read, so a file of exactly 2^31 bytes is refused as well.
    if (size >= kLargestMember) {
      error = host + ": an archive takes files below 2 GiB";
      return false;
    }
    crc = crc32(window.data() + history, got, crc);
    const size_t end = history + got;
    if (method == 0) {
      if (!put(out, window.data() + history, got)) return write_failed();
      packed_size += got;
    } else {
      // Matches may reach back into the kept history. packed is written out and cleared after
      // every stretch; bits.flush() at the end emits whatever the writer still holds.
      compress_stretch(window.data(), history, end, method, best, bits);
      if (!put(out, packed.data(), packed.size())) return write_failed();
      packed_size += packed.size();
      packed.clear();
    }
    // Keeps the last kHistory bytes at most: with end = 40000 it moves 26624 bytes from offset
    // 13376 to the front.
    const size_t keep = std::min(end, kHistory);
    std::memmove(window.data(), window.data() + end - keep, keep);
    history = keep;
    if (on_progress != nullptr) on_progress(size, context);
  }
  if (std::ferror(in.get())) {
    error = host_error(host, errno);
    return false;
  }
  bits.flush();
  if (!put(out, packed.data(), packed.size())) return write_failed();
  packed_size += packed.size();

  const off_t body = header_at + static_cast<off_t>(placeholder.size());
  // A 1000-byte file that packs to 1000 bytes or more is stored instead.
  if (method != 0 && packed_size >= size) {
    if (!store_instead(out, body, host, size, crc, error)) return write_failed();
    record.method = 0;
    packed_size = size;
  }
  // Both casts fit: size is below 2^31, and after the fallback packed_size is below size.
  record.packed_size = static_cast<uint32_t>(packed_size);
  record.original_size = static_cast<uint32_t>(size);
  record.crc = crc;
  const std::vector<uint8_t> header = member_header(record);
  if (header.size() != placeholder.size()) {
    error = host + ": the member header changed its size";
    return false;
  }
  // After seeking back and overwriting the header, out returns to the end, so the next member is
  // appended.
  if (std::fflush(out) != 0 || ::fseeko(out, header_at, SEEK_SET) != 0 || !put(out, header.data(), header.size()) ||
      std::fflush(out) != 0 || ::fseeko(out, 0, SEEK_END) != 0)
    return write_failed();
  return true;
}

}  // namespace kel::pack
