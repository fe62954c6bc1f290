#include "archive/write/streamed_member.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "encode/bit_writer.h"
#include "encode/compressor.h"
#include "platform/linux/host_stdio.h"

namespace kel::pack {
namespace {

using platform::host_error;

// The farthest back any method's match reaches.
constexpr size_t kHistory = 26624;
// Sizes are signed 32-bit in the installer.
constexpr uint64_t kLargestMember = uint64_t{1} << 31;
// Near the end of a volume's room, a packed part reads about twice what is left
// and this much more: enough to fill the room, without packing a whole stretch
// that would be thrown away.
constexpr uint64_t kReadAhead = 65536;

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

bool put(std::FILE* out, const uint8_t* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, out) == n; }

// The host file open and placed at offset from; null with the reason in error.
bool open_at(HostFile& in, const std::string& host, uint64_t from, std::string& error) {
  if (in.get() == nullptr || (from > 0 && !platform::seek_host_file(in.get(), static_cast<int64_t>(from), SEEK_SET))) {
    error = host_error(host, errno);
    return false;
  }
  return true;
}

struct Stored {
  uint64_t size = 0;
  uint32_t crc = 0;
  bool ends = false;  // the file ends behind it
};

// Copies at most limit bytes of the file from offset from to the archive at body,
// in place of a packed form that held less, and cuts off what the packed form
// left behind them.
bool store_instead(std::FILE* out, int64_t body, const std::string& host, uint64_t from, uint64_t limit, Stored& s,
                   std::string& error) {
  HostFile in(host);
  if (!open_at(in, host, from, error)) return false;
  if (std::fflush(out) != 0 || !platform::seek_host_file(out, body, SEEK_SET)) return false;
  std::vector<uint8_t> buffer(kStreamStretch);
  for (;;) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), limit - s.size));
    size_t got = want == 0 ? 0 : std::fread(buffer.data(), 1, want, in.get());
    if (got == 0) break;
    s.crc = crc32(buffer.data(), got, s.crc);
    s.size += got;
    if (!put(out, buffer.data(), got)) return false;
  }
  if (std::ferror(in.get())) {
    error = host_error(host, errno);
    return false;
  }
  s.ends = s.size < limit || std::fgetc(in.get()) == EOF;
  return std::fflush(out) == 0 && platform::truncate_host_file(out, body + static_cast<int64_t>(s.size));
}

}  // namespace

bool write_streamed_part(std::FILE* out, const std::string& archive, const std::string& host, MemberRecord record,
                         int method, bool best, StreamedPart& part, void (*on_progress)(uint64_t, void*),
                         void* context, std::string& error) {
  auto write_failed = [&] {
    if (error.empty()) error = host_error(archive, errno);
    return false;
  };
  HostFile in(host);
  if (!open_at(in, host, part.from, error)) return false;
  int64_t header_at = platform::tell_host_file(out);
  if (header_at < 0) return write_failed();
  record.method = static_cast<uint8_t>(method);
  record.packed_size = record.original_size = record.crc = 0;
  const std::vector<uint8_t> placeholder = member_header(record);
  if (!put(out, placeholder.data(), placeholder.size())) return write_failed();

  const bool limited = part.budget != UINT64_MAX;
  const uint64_t budget_bits = part.budget > UINT64_MAX / 8 ? UINT64_MAX : part.budget * 8;
  // The stretch read last follows the history kept from before it.
  std::vector<uint8_t> window(kHistory + kStreamStretch);
  std::vector<uint8_t> packed;
  BitWriter bits(packed);
  size_t history = 0;
  uint64_t read = 0, size = 0, packed_size = 0;
  uint32_t crc = 0;
  bool at_end = false;
  for (;;) {
    size_t want = kStreamStretch;
    if (limited) {
      uint64_t left = part.budget - std::min(part.budget, packed_size + (bits.pending_bits() + 7) / 8);
      want = static_cast<size_t>(std::min<uint64_t>(want, method == 0 ? left : left * 2 + kReadAhead));
    }
    if (want == 0) {
      // The room is full: the part ends here, and the file with it if nothing follows.
      at_end = std::fgetc(in.get()) == EOF;
      break;
    }
    size_t got = std::fread(window.data() + history, 1, want, in.get());
    if (got == 0) {
      at_end = true;
      break;
    }
    read += got;
    if (part.from + read >= kLargestMember) {
      error = host + ": an archive takes files below 2 GiB";
      return false;
    }
    const size_t end = history + got;
    size_t took = got;
    if (method == 0) {
      if (!put(out, window.data() + history, got)) return write_failed();
      packed_size += got;
    } else {
      uint64_t left_bits = limited ? budget_bits - (packed_size * 8 + static_cast<uint64_t>(bits.pending_bits()))
                                   : UINT64_MAX;
      took = compress_stretch(window.data(), history, end, method, best, left_bits, bits);
      if (!put(out, packed.data(), packed.size())) return write_failed();
      packed_size += packed.size();
      packed.clear();
    }
    crc = crc32(window.data() + history, took, crc);
    size += took;
    if (on_progress != nullptr) on_progress(part.from + size, context);
    if (took < got) break;  // the room is full inside this stretch
    const size_t keep = std::min(end, kHistory);
    std::memmove(window.data(), window.data() + end - keep, keep);
    history = keep;
  }
  if (std::ferror(in.get())) {
    error = host_error(host, errno);
    return false;
  }
  if (part.from > 0 && read == 0) {
    // The part before promised more of the file.
    error = host + ": the file changed while it was packed";
    return false;
  }
  bits.flush();
  if (!put(out, packed.data(), packed.size())) return write_failed();
  packed_size += packed.size();

  // Stored, the part would hold as much of the file as was read, or fill the room.
  const uint64_t storable = std::min(read, part.budget);
  const int64_t body = header_at + static_cast<int64_t>(placeholder.size());
  if (method != 0 && (packed_size >= size || size < storable)) {
    Stored stored;
    if (!store_instead(out, body, host, part.from, part.budget, stored, error)) return write_failed();
    // A file that shrank, grew or changed since it was read would leave the
    // parts or the member's CRC wrong.
    bool same_stretch = at_end && storable == size;
    if (stored.size < storable || (at_end && stored.size != storable) || (same_stretch && stored.crc != crc)) {
      error = host + ": the file changed while it was packed";
      return false;
    }
    record.method = 0;
    packed_size = size = stored.size;
    crc = stored.crc;
    at_end = stored.ends;
  }
  if (!at_end) record.flags |= kFlagVolume;
  record.packed_size = static_cast<uint32_t>(packed_size);
  record.original_size = static_cast<uint32_t>(size);
  record.crc = crc;
  const std::vector<uint8_t> header = member_header(record);
  if (header.size() != placeholder.size()) {
    error = host + ": the member header changed its size";
    return false;
  }
  if (std::fflush(out) != 0 || !platform::seek_host_file(out, header_at, SEEK_SET) ||
      !put(out, header.data(), header.size()) || std::fflush(out) != 0 || !platform::seek_host_file(out, 0, SEEK_END))
    return write_failed();
  part.consumed = size;
  part.written = header.size() + packed_size;
  part.last = at_end;
  return true;
}

}  // namespace kel::pack
