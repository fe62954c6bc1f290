#include "archive/write/volume_cutter.h"

#include <algorithm>

#include "encode/compressor.h"

namespace kel::pack {
namespace {

constexpr size_t kSmallestPart = 16;  // a volume with less room than this for data ends early

// The record of a stretch of a file, packed as packed holds it.
MemberRecord part_record(const MemberRecord& whole, const uint8_t* data, size_t n, int method,
                         const std::vector<uint8_t>& packed) {
  MemberRecord r = whole;
  r.method = static_cast<uint8_t>(method);
  r.original_size = static_cast<uint32_t>(n);
  r.crc = crc32(data, n);
  r.packed_size = static_cast<uint32_t>(packed.size());
  r.extended_position = 0;
  return r;
}

// The longest beginning of data[0, n) whose packed or stored form takes at most
// budget bytes, whichever holds more.
size_t fit_part(const MemberRecord& whole, const uint8_t* data, size_t n, uint64_t budget, MemberRecord& r,
                std::vector<uint8_t>& packed) {
  PackedPrefix p;
  size_t capped = static_cast<size_t>(std::min<uint64_t>(budget, SIZE_MAX));
  if (whole.method != 0) p = compress_prefix(data, n, whole.method, false, capped);
  size_t stored = std::min(n, capped);
  if (p.consumed > stored && p.bytes.size() < p.consumed) {
    packed = std::move(p.bytes);
    r = part_record(whole, data, p.consumed, whole.method, packed);
    return p.consumed;
  }
  packed.assign(data, data + stored);
  r = part_record(whole, data, stored, 0, packed);
  return stored;
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

}  // namespace

VolumeCutter::VolumeCutter(const ProgramArchive& program, uint32_t dos_time)
    : program_(program),
      dos_time_(dos_time),
      main_header_bytes_(main_header(program.name, program.comment, 0, dos_time).size()) {}

uint64_t VolumeCutter::smallest_volume() const {
  MemberRecord probe;
  if (next_file_ < program_.files.size()) probe = program_.files[next_file_].record;
  probe.flags |= kFlagExtFilePosition;
  return main_header_bytes_ + member_header(probe).size() + kSmallestPart + kEndOfArchive.size();
}

uint64_t VolumeCutter::bytes_left() const {
  uint64_t left = 0;
  for (size_t i = next_file_; i < program_.files.size(); ++i) {
    const ProgramFile& f = program_.files[i];
    uint64_t data = i == next_file_ && done_ > 0 ? f.data.size() - done_ : f.data.size();
    bool reused = done_ == 0 || i != next_file_;
    left += member_header(f.record).size() + (reused && f.came_whole ? f.packed.size() : data);
  }
  return left + main_header_bytes_ + kEndOfArchive.size();
}

// Adds the next file, or as much of it as fits room; false when nothing more
// goes into this volume.
bool VolumeCutter::add_next(std::vector<uint8_t>& body, uint64_t room) {
  const ProgramFile& f = program_.files[next_file_];
  MemberRecord r = f.record;
  std::vector<uint8_t> packed;
  if (done_ > 0) r.flags |= kFlagExtFilePosition;
  const size_t header = member_header(r).size();
  if (done_ == 0 && f.came_whole && header + f.packed.size() <= room) {
    append(body, member_header(f.record));  // as it came: its packed data unchanged
    append(body, f.packed);
    ++next_file_;
    return true;
  }
  if (room < header + kSmallestPart) return false;
  size_t rest = f.data.size() - done_;
  size_t n = fit_part(f.record, f.data.data() + done_, rest, room - header, r, packed);
  if (rest > 0 && n == 0) return false;
  if (done_ > 0) {
    r.flags |= kFlagExtFilePosition;
    r.extended_position = static_cast<uint32_t>(done_);
  }
  if (n < rest) r.flags |= kFlagVolume;  // the file goes on in the next volume
  append(body, member_header(r));
  append(body, packed);
  done_ += n;
  if (done_ < f.data.size()) return false;
  done_ = 0;
  ++next_file_;
  return true;
}

std::vector<uint8_t> VolumeCutter::next_volume(uint64_t limit) {
  if (limit < smallest_volume()) return {};
  const uint64_t frame = main_header_bytes_ + kEndOfArchive.size();
  std::vector<uint8_t> body;
  started_ = true;
  while (!finished() && add_next(body, limit - frame - body.size())) {
  }
  std::vector<uint8_t> volume = main_header(program_.name, program_.comment, finished() ? 0 : kFlagVolume, dos_time_);
  append(volume, body);
  append(volume, kEndOfArchive);
  return volume;
}

}  // namespace kel::pack
