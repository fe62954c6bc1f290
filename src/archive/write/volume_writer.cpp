/*
 * Writes an archive either as one file or as a chain of volumes. Each volume is opened on first
 * use and begins with a copy of the main header. add and streamed count bytes in written_, and
 * room uses that count to tell callers how much still fits before the end-of-archive marker.
 * next_volume and finish close a volume by appending the marker; when another volume follows,
 * finish first rewrites the header in place with the volume flag and a new CRC. Every failure goes
 * to the report callback.
 */
#include "archive/write/volume_writer.h"

#include <cerrno>
#include <cstdio>

#include "format/volume_name.h"
#include "platform/linux/host_stdio.h"

namespace kel::pack {
namespace {

bool put(std::FILE* out, const std::vector<uint8_t>& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

}  // namespace

// Volume 0 keeps base; otherwise the text after the last dot is replaced, so "dir/set.arj" becomes
// "dir/set.A" followed by volume_digits' text.
std::string volume_path(const std::string& base, int volume) {
  if (volume == 0) return base;
  std::string p = base;
  auto dot = p.find_last_of('.');
  auto slash = p.find_last_of('/');
  // A dot in a directory name (before the last slash) is no extension, so "dir.v/set" gets "."
  // appended and becomes "dir.v/set.A…".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) p += ".";
  else p.erase(dot + 1);
  char digits[3];
  volume_digits(volume, digits);
  return p + "A" + digits;
}

VolumeWriter::VolumeWriter(OutputFiles& outputs, std::string first_path, const std::string& name,
                           const std::string& comment, uint64_t limit, uint32_t now, Report report)
    : outputs_(outputs),
      report_(std::move(report)),
      base_(std::move(first_path)),
      header_(main_header(name, comment, 0, now)),
      limit_(limit) {}

uint64_t VolumeWriter::room() const {
  if (limit_ == 0) return UINT64_MAX;
  // Before the file is opened the header still counts, because file() writes it first; the
  // end-of-archive marker is always reserved. Example: limit 1000, a 40-byte header and an m-byte
  // marker leave 960 - m.
  uint64_t used = (file_ != nullptr ? written_ : header_.size()) + kEndOfArchive.size();
  return used >= limit_ ? 0 : limit_ - used;
}

bool VolumeWriter::add(const MemberRecord& record, const std::vector<uint8_t>& packed) {
  std::FILE* out = file();
  if (out == nullptr) return false;
  std::vector<uint8_t> h = member_header(record);
  if (!put(out, h) || !put(out, packed)) return failed();
  // Counted only after both the header and the data were written.
  written_ += h.size() + packed.size();
  ++members_in_volume_;
  return true;
}

std::FILE* VolumeWriter::file() {
  if (file_ != nullptr) return file_;
  std::string error;
  file_ = outputs_.open(path(), error);
  if (file_ == nullptr) {
    report_(error);
    return nullptr;
  }
  // written_ starts at the header's size, so room() gives the same answer before and after the
  // open.
  written_ = header_.size();
  if (!put(file_, header_)) {
    failed();
    // After a failed header write, file_ goes back to null, so this call returns null like a
    // failed open.
    file_ = nullptr;
  }
  return file_;
}

bool VolumeWriter::next_volume() {
  // Volume kLastVolume cannot be followed by another, so the set stops with a reason instead of
  // wrapping its names.
  if (volume_ >= kLastVolume) {
    char reason[96];
    std::snprintf(reason, sizeof reason, "more than %d volumes (the last is .A%02d): --volume-size is too small",
                  kLastVolume + 1, kLastVolume);
    report_(reason);
    return false;
  }
  return finish(true);
}

bool VolumeWriter::finish(bool continues) {
  std::FILE* out = file();
  if (out == nullptr) return false;
  if (continues) {
    // The main header says another volume follows; its CRC follows the flags.
    std::vector<uint8_t> h = header_;
    // Byte 8 holds the flags; bytes 2–3 hold the little-endian header size. The CRC covers size
    // bytes from offset 4 and is stored little-endian right after them. Example: size 30 covers
    // bytes 4–33, and the CRC goes to 34–37.
    h[2 + 2 + 4] |= kFlagVolume;
    uint16_t size = static_cast<uint16_t>(h[2] | (h[3] << 8));
    uint32_t crc = crc32(h.data() + 4, size);
    for (int i = 0; i < 4; ++i) h[4 + size + i] = static_cast<uint8_t>(crc >> (8 * i));
    // The flushes keep buffered member bytes in order around the seeks: the header is rewritten at
    // offset 0 and writing resumes at the end.
    if (std::fflush(out) != 0 || !platform::seek_host_file(out, 0, SEEK_SET) || !put(out, h) ||
        std::fflush(out) != 0 || !platform::seek_host_file(out, 0, SEEK_END))
      return failed();
  }
  if (!put(out, kEndOfArchive)) return failed();
  // Because volume_ advances, the next file() call opens the next volume's path.
  file_ = nullptr;  // closed when the outputs are committed
  members_in_volume_ = 0;
  ++volume_;
  return true;
}

bool VolumeWriter::failed() const {
  // errno is read here, so this must be called straight after the failing call; it returns false
  // so callers can return its result directly.
  report_(platform::host_error(path(), errno));
  return false;
}

}  // namespace kel::pack
