#include "host/program_reader.h"

#include <cstring>
#include <filesystem>

#include "archive/crc.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/output.h"
#include "archive/volumes.h"
#include "console/recovery.h"
#include "format/dos_name.h"
#include "host/session.h"

namespace kel::pack {
namespace {

// A floppy set holds at most 99 disks of 1.44 MB, packed; a file of an
// archive for one is kept in memory whole.
constexpr uint64_t kLargestProgramFile = uint64_t{512} << 20;

struct Closer {
  ~Closer() { archive_close(); }
};

// The member's packed bytes, read through the input layer, which then stands
// at them again for the decoding.
bool take_packed(std::vector<uint8_t>& packed) {
  int32_t at = archive_tell();
  packed.resize(g_member.compressed_size);
  for (size_t done = 0; done < packed.size();) {
    auto n = static_cast<uint16_t>(std::min<size_t>(packed.size() - done, 4096));
    read_input_crc(packed.data() + done, n);
    done += n;
  }
  return archive_seek(at, Origin::start) == 0;
}

// The header read last as the record of a whole file (a member's first part).
MemberRecord record_of(const ArchiveEntry& entry) {
  MemberRecord r;
  r.name = entry.path;
  for (char& c : r.name)
    if (c == '\\') c = '/';
  r.method = static_cast<uint8_t>(g_member.method);
  r.file_type = static_cast<uint8_t>(g_member.file_type);
  r.flags = r.name.find('/') != std::string::npos ? kFlagPathTranslated : 0;
  r.dos_time = entry.time_stamp;
  // Another host's mode bits are no DOS attributes; the installer ignores them.
  r.file_mode = g_member.host_os == 0 ? g_member.file_mode : 0x20;
  r.original_size = g_member.original_size;
  r.crc = g_member.file_crc;
  r.packed_size = g_member.compressed_size;
  return r;
}

// One member: its packed bytes and its decoded bytes, joined to the file before
// when it continues one. Empty error: sound.
void read_member(const ArchiveEntry& entry, const std::string& volume, ProgramArchive& program, std::string& error) {
  bool part = (g_member.flags & kFlagExtFilePosition) != 0 && g_member.extended_file_position != 0;
  ProgramFile* file = nullptr;
  if (part) {
    file = program.files.empty() ? nullptr : &program.files.back();
    std::string name = entry.path;
    for (char& c : name)
      if (c == '\\') c = '/';
    if (file == nullptr || file->record.name != name || file->data.size() != g_member.extended_file_position) {
      error = volume + ": " + entry.path + " goes on from byte " + std::to_string(g_member.extended_file_position) +
              ", but its beginning is not the member before it";
      return;
    }
    file->came_whole = false;
    file->packed.clear();
  } else {
    program.files.push_back({record_of(entry), {}, {}, true, false});
    file = &program.files.back();
  }
  // The sizes come from the archive: a damaged one must not make a floppy set's
  // reader take gigabytes before its data runs out.
  if (file->data.size() + uint64_t{g_member.original_size} > kLargestProgramFile) {
    error = volume + ": " + entry.path + ": more than " + std::to_string(kLargestProgramFile >> 20) +
            " MiB, more than a floppy set holds";
    return;
  }
  std::vector<uint8_t> packed;
  if (!take_packed(packed)) {
    error = volume + ": " + entry.path + " cannot be read";
    return;
  }
  g_member.compressed_left = g_member.compressed_size;
  size_t before = file->data.size();
  file->data.resize(before + g_member.original_size);
  g_output = OutputState{};
  g_output.output_pointer = file->data.data() + before;
  g_output.output_limit = g_member.original_size;
  extract_data();
  g_output = OutputState{};
  if (!crc_matches(g_member.file_crc)) {
    error = volume + ": " + entry.path + ": its CRC does not match (damaged)";
    return;
  }
  if (!part && (g_member.flags & kFlagVolume) == 0) file->packed = std::move(packed);
  if (part || (g_member.flags & kFlagVolume) != 0) file->came_whole = false;
  file->unfinished = (g_member.flags & kFlagVolume) != 0;
  file->record.original_size = static_cast<uint32_t>(file->data.size());
  file->record.crc = crc32(file->data.data(), file->data.size());
}

// Reads one volume's members into the program. False when the walk ends here.
bool read_volume(char* path, VolumeWalk& walk, ProgramArchive& program, std::string& error) {
  if (archive_open(path) != 0) {
    error = std::string(path) + ": cannot be opened" + (walk.number > 1 ? " (a volume of the set is missing)" : "");
    return false;
  }
  Closer closer;
  ++program.volumes;
  uint16_t continues = 0;
  static char comment[kCommentSize];
  RecoveryKind kind = recover([&] {
    ArchiveEntry entry;
    if (find_main_header(walk) < 0 || read_header(entry, comment) != 0) {
      error = std::string(path) + ": no ARJ archive";
      return;
    }
    continues = entry.continues;
    if (walk.number == 1) program.comment = comment;
    int r = 0;
    while (error.empty() && (r = read_header(entry, nullptr)) == 0) {
      if (entry.name_too_long || check_member(nullptr) != 0) {
        error = std::string(path) + ": " + entry.path + ": a member the installer cannot extract";
        return;
      }
      read_member(entry, path, program, error);
    }
    if (error.empty() && r < 0) error = std::string(path) + ": a damaged header";
  });
  if (kind != kRecoveryFinished && error.empty()) error = std::string(path) + ": damaged";
  if (!error.empty()) return false;
  return next_volume(path, continues, walk);
}

}  // namespace

bool read_program_archive(const std::string& host_path, ProgramArchive& program, std::string& error) {
  start_session();
  program = ProgramArchive{};
  std::string dos = map_host_file('A', host_path);
  if (dos.empty()) {
    error = host_path + ": the path is too long for the installer's 79 characters";
    return false;
  }
  program.name = std::filesystem::path(host_path).filename().string();
  for (char& c : program.name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (!dos_name_fits(program.name.data(), program.name.size())) {
    error = host_path + ": " + program.name + " is not a DOS 8.3 name";
    return false;
  }
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos.c_str());
  VolumeWalk walk;
  while (read_volume(path, walk, program, error)) {
  }
  if (!error.empty()) return false;
  if (!program.files.empty() && program.files.back().unfinished) {
    error = host_path + ": " + program.files.back().record.name + " goes on in a volume that does not follow";
    return false;
  }
  return true;
}

}  // namespace kel::pack
