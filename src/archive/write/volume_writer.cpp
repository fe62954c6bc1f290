#include "archive/write/volume_writer.h"

#include <cerrno>
#include <filesystem>

#include "format/volume_name.h"
#include "platform/linux/host_stdio.h"

namespace kel::pack {
namespace {

bool put(std::FILE* out, const std::vector<uint8_t>& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

}  // namespace

std::string volume_path(const std::string& base, int volume) {
  if (volume == 0) return base;
  std::string p = base;
  auto dot = p.find_last_of('.');
  auto slash = p.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) p += ".";
  else p.erase(dot + 1);
  char digits[3];
  volume_digits(volume, digits);
  return p + "A" + digits;
}

VolumeWriter::VolumeWriter(OutputFiles& outputs, std::string first_path, const std::string& name,
                           const std::string& comment, uint64_t limit, uint32_t now)
    : outputs_(outputs), base_(std::move(first_path)), header_(main_header(name, comment, 0, now)), limit_(limit) {}

uint64_t VolumeWriter::room() const {
  if (limit_ == 0) return UINT64_MAX;
  uint64_t used = (file_ != nullptr ? written_ : header_.size()) + kEndOfArchive.size();
  return used >= limit_ ? 0 : limit_ - used;
}

bool VolumeWriter::add(const MemberRecord& record, const std::vector<uint8_t>& packed) {
  std::FILE* out = file();
  if (out == nullptr) return false;
  std::vector<uint8_t> h = member_header(record);
  if (!put(out, h) || !put(out, packed)) return failed();
  written_ += h.size() + packed.size();
  ++members_in_volume_;
  return true;
}

std::FILE* VolumeWriter::file() {
  if (file_ != nullptr) return file_;
  std::string error;
  file_ = outputs_.open(path(), error);
  if (file_ == nullptr) {
    std::fprintf(stderr, "kelpack create: %s\n", error.c_str());
    return nullptr;
  }
  written_ = header_.size();
  if (!put(file_, header_)) {
    failed();
    file_ = nullptr;
  }
  return file_;
}

bool VolumeWriter::next_volume() {
  if (volume_ >= kLastVolume) {
    std::fprintf(stderr, "kelpack create: more than %d volumes (the last is .A%02d): --volume-size is too small\n",
                 kLastVolume + 1, kLastVolume);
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
    h[2 + 2 + 4] |= kFlagVolume;
    uint16_t size = static_cast<uint16_t>(h[2] | (h[3] << 8));
    uint32_t crc = crc32(h.data() + 4, size);
    for (int i = 0; i < 4; ++i) h[4 + size + i] = static_cast<uint8_t>(crc >> (8 * i));
    if (std::fflush(out) != 0 || !platform::seek_host_file(out, 0, SEEK_SET) || !put(out, h) ||
        std::fflush(out) != 0 || !platform::seek_host_file(out, 0, SEEK_END))
      return failed();
  }
  if (!put(out, kEndOfArchive)) return failed();
  file_ = nullptr;  // closed when the outputs are committed
  members_in_volume_ = 0;
  ++volume_;
  return true;
}

bool VolumeWriter::failed() const {
  std::fprintf(stderr, "kelpack create: %s\n", platform::host_error(path(), errno).c_str());
  return false;
}

void warn_of_older_volumes(const std::string& archive, int written) {
  std::string names;
  int count = 0;
  for (int v = written; v <= kLastVolume; ++v, ++count) {
    std::error_code ec;
    std::string path = volume_path(archive, v);
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) break;
    names += (count == 0 ? "" : ", ") + path;
  }
  if (count > 0)
    std::fprintf(stderr,
                 "kelpack create: warning: %s %s left from an older set of this name and %s not part of this one\n",
                 names.c_str(), count == 1 ? "is" : "are", count == 1 ? "is" : "are");
}

}  // namespace kel::pack
