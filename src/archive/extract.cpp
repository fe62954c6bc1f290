#include "archive/extract.h"

#include <cstdlib>
#include <cstring>

#include "archive/crc.h"
#include "archive/existing_file.h"
#include "archive/input.h"
#include "archive/member_decoding.h"
#include "archive/output.h"
#include "archive/progress.h"
#include "console/messages.h"
#include "format/arj_header.h"
#include "format/payload.h"
#include "platform/files.h"

namespace kel {

uint8_t* g_memory_block = nullptr;
bool g_output_opened = false;
char g_output_path[kPathSize] = "";
int g_crc_errors = 0;
char g_distribution_code[3] = "ZQ";

namespace {

// The member that goes on in the next volume: its output path, how many of its
// own bytes its parts so far hold, and where in the file its next part begins.
// A continuation must start right there. A text member's stored position counts
// the member's own bytes, before each line feed became two: its continuation is
// written where the file's part ended instead, or it would overwrite the end of
// the first part. A member whose first part was skipped (its file in place) has
// the rest skipped too: a file this install did not make is never written into.
enum class SplitState : uint8_t { written, skipped_same, skipped_differing };
struct SplitMember {
  char path[kPathSize] = "";
  uint64_t member_end = 0;
  long long file_end = -1;  // -1: at member_end
  SplitState state = SplitState::written;
};
SplitMember g_split;

void split_goes_on(const char* path, uint64_t member_end, long long file_end, SplitState state) {
  std::strcpy(g_split.path, path);
  g_split.member_end = member_end;
  g_split.file_end = file_end;
  g_split.state = state;
}

// A continuation is damage unless it continues the member that the last volume
// left unfinished, from the byte where that one stopped (a crafted position
// would write a file of gigabytes, or a wrong one).
bool continues_split(const char* path) {
  return g_split.path[0] != '\0' && std::strcmp(g_split.path, path) == 0 &&
         g_split.member_end == g_member.extended_file_position;
}

// The member's bytes as its part writes them: a stored part copies its packed
// bytes, a packed one decodes to its original size.
uint32_t member_bytes() { return g_member.method == 0 ? g_member.compressed_size : g_member.original_size; }

bool open_output(const char* path, bool continuation) {
  int handle;
  bool text = g_member.file_type == 1;
  if (!continuation) {
    handle = platform::dos_create(path);
  } else {
    // DOS takes the position as a signed 32-bit offset: a negative one is no
    // place in a file, so the open fails.
    if (g_member.extended_file_position > 0x7FFFFFFFu) return false;
    long long position = g_member.extended_file_position;
    if (text && g_split.file_end >= 0) position = g_split.file_end;
    handle = platform::dos_open(path, platform::OpenAccess::read_write);
    if (handle >= 0 && platform::dos_seek(handle, position, platform::SeekOrigin::start) < 0) {
      platform::dos_close(handle);
      handle = -1;
    }
  }
  g_split.path[0] = '\0';
  if (handle < 0) return false;
  // A member that goes on in the next volume stays unfinished after this part's
  // file is closed: the host learns it while the file is still open, so that
  // no moment lies between the two.
  if (g_member.flags & kFlagVolume) platform::dos_unfinished_split(path);
  g_output.output_handle = static_cast<int16_t>(handle);
  g_output.text_mode = text;
  g_output_opened = true;
  std::strcpy(g_output_path, path);
  return true;
}

// The file is in place already with the member's date and time: the member is
// not written again. When the file holds what the member holds, it is installed;
// when not, the install is not complete, and the message is kept to say so.
void skip_identical(const char* path) {
  bool goes_on = (g_member.flags & kFlagVolume) != 0;
  ExistingFile in_place =
      existing_file_holds(path, 0, g_member.original_size, g_member.file_crc, g_member.file_type == 1, !goes_on);
  if (in_place.holds) show_message(108, {path});
  else show_kept_message(nullptr, 108, {path});
  if (goes_on)
    split_goes_on(path, member_bytes(), in_place.end,
                  in_place.holds ? SplitState::skipped_same : SplitState::skipped_differing);
  skip_member();
}

// The next part of a member whose first part was skipped: skipped as well, and
// the file in place read to tell whether it holds this part too.
void skip_continuation(const char* path) {
  bool goes_on = (g_member.flags & kFlagVolume) != 0;
  SplitState state = g_split.state;
  long long end = -1;
  if (state == SplitState::skipped_same) {
    long long from = g_split.file_end >= 0 ? g_split.file_end : static_cast<long long>(g_split.member_end);
    ExistingFile in_place = existing_file_holds(path, from, g_member.original_size, g_member.file_crc,
                                                g_member.file_type == 1, !goes_on);
    end = in_place.end;
    if (!in_place.holds) {
      show_kept_message(nullptr, 108, {path});
      state = SplitState::skipped_differing;
    }
  }
  if (goes_on) split_goes_on(path, g_split.member_end + member_bytes(), end, state);
  else g_split.path[0] = '\0';
  skip_member();
}

}  // namespace

void forget_split_member() { g_split = SplitMember{}; }

void forget_output() {
  g_output_opened = false;
  g_output_path[0] = '\0';
}

void close_output() {
  if (g_output.output_handle >= 0) platform::dos_close(g_output.output_handle);
  g_output.output_handle = -1;
}

void* checked_alloc(uint16_t size) {
#if KEL_HOST_DOS
  // The blocks live until the program ends. No leak checker looks at the DOS
  // engine, so they go without the list below: a link for each text would come
  // out of the heap that holds every program's texts.
  void* kept = std::malloc(size == 0 ? 1 : size);
  if (kept == nullptr) fatal_message(107);
  return kept;
#else
  // The blocks live until the program ends; the list keeps them reachable (so a
  // leak checker sees them as held, not lost).
  struct Held {
    Held* next;
  };
  static Held* held = nullptr;
  auto* block = static_cast<Held*>(std::malloc(sizeof(Held) + (size == 0 ? 1 : size)));
  if (block == nullptr) fatal_message(107);
  block->next = held;
  held = block;
  return block + 1;
#endif
}

// A compressed size that would take the input backwards (to loop over the same
// headers) or past the end of the file is damage: the archive ends here.
void skip_member() {
  if (archive_skip(g_member.compressed_size) != 0) fatal_message(103);
}

int check_member(const char* name) {
  if (!member_is_refused(g_member.minimum_version, g_member.flags, g_member.method, g_member.archiver_version,
                         g_member.file_type))
    return 0;
  if (name != nullptr) show_kept_message(nullptr, 108, {name});
  skip_member();
  return -1;
}

// A stored member is copied through a larger buffer than the input layer's where
// the host affords one, so that a file takes one write per transfer buffer (64 KiB
// on Linux); where it does not (the DOS engine, whose heap, stack and buffers share
// one 64 KB data segment), through the input buffer itself, which the copy leaves
// empty anyway. Either way the input layer ends as a copy through its own buffer
// would leave it (empty, at the file position behind the member).
namespace {
constexpr bool kOwnTransferBuffer = platform::kTransferBufferBytes > static_cast<unsigned>(kInputBufferSize);
uint8_t g_transfer[kOwnTransferBuffer ? platform::kTransferBufferBytes : 1];
}  // namespace

void copy_stored() {
  uint32_t size = g_member.compressed_size;
  if (g_input.buffered_count >= 0 && static_cast<uint32_t>(g_input.buffered_count) >= size) {
    progress_tick();
    write_output(g_command_buffer + g_input.read_offset, static_cast<uint16_t>(size));
    g_input.read_offset += static_cast<int>(size);
    g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count - size);
    return;
  }
  uint8_t* transfer = kOwnTransferBuffer ? g_transfer : g_command_buffer;
  const uint32_t capacity = kOwnTransferBuffer ? sizeof g_transfer : static_cast<uint32_t>(kInputBufferSize);
  uint32_t remaining = size;
  uint32_t held = 0;
  if (g_input.buffered_count > 0) {
    held = static_cast<uint32_t>(g_input.buffered_count);
    std::memmove(transfer, g_command_buffer + g_input.read_offset, held);
    remaining -= held;
  }
  while (remaining != 0) {
    progress_tick();
    uint32_t room = capacity - held;
    uint32_t n = remaining < room ? remaining : room;
    long got = platform::dos_read(g_input.archive_handle, transfer + held, n);
    if (got <= 0) break;
    held += static_cast<uint32_t>(got);
    remaining -= static_cast<uint32_t>(got);
    if (held == capacity) {
      write_output(transfer, static_cast<uint16_t>(held));
      held = 0;
    }
  }
  if (held > 0) write_output(transfer, static_cast<uint16_t>(held));
  long long pos = platform::dos_seek(g_input.archive_handle, 0, platform::SeekOrigin::current);
  g_input.buffer_base = pos < 0 ? 0 : static_cast<uint32_t>(pos);
  g_input.read_offset = 0;
  g_input.buffered_count = 0;
}

int make_directories(const char* path) {
  char work[kPathSize];
  std::strncpy(work, path, sizeof work - 1);
  work[sizeof work - 1] = '\0';
  size_t length = std::strlen(work);
  for (size_t i = 3; i < length; ++i) {
    if (work[i] != '\\') continue;
    work[i] = '\0';
    platform::FindRecord found;
    if (platform::dos_find_first(work, platform::kAttrDirectory, found) != 0 &&
        platform::dos_make_directory(work) != 0)
      fatal_message(105, {work});
    work[i] = '\\';
  }
  return 0;
}

int stamp_exe_locator(int handle, const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr || std::strcmp(dot + 1, "EXE") != 0) return -1;
  long long remembered = platform::dos_seek(handle, 0, platform::SeekOrigin::current);
  if (remembered < 0) return -1;
  int result = 1;
  uint8_t header[kMzHeaderRead];
  uint8_t locator[kLocatorSize];
  if (platform::dos_seek(handle, 0, platform::SeekOrigin::start) == 0 &&
      platform::dos_read(handle, header, sizeof header) == static_cast<long>(sizeof header)) {
    // The stamp takes the locator's offset in 16 bits, as a signed value: an
    // executable whose relocation table reaches past 32 KiB is left alone.
    auto offset = static_cast<int16_t>(static_cast<uint16_t>(payload_locator_offset(header)));
    if (offset > 0 && platform::dos_seek(handle, offset, platform::SeekOrigin::start) > 0 &&
        platform::dos_read(handle, locator, sizeof locator) == static_cast<long>(sizeof locator) &&
        locator_signatures_match(locator) && platform::dos_seek(handle, offset, platform::SeekOrigin::start) > 0) {
      locator[kLocatorCode] = static_cast<uint8_t>(g_distribution_code[0]);
      locator[kLocatorCode + 1] = static_cast<uint8_t>(g_distribution_code[1]);
      if (platform::dos_write(handle, locator, sizeof locator) == static_cast<long>(sizeof locator)) result = 0;
    }
  }
  platform::dos_seek(handle, remembered, platform::SeekOrigin::start);
  return result;
}

void extract_data() {
  g_running_crc = 0xFFFFFFFFu;
  auto size = static_cast<int32_t>(g_member.original_size);
  if (g_member.method == 0) copy_stored();
  else decode_member(g_member.method, size);
}

int extract_file(ArchiveEntry* entry) {
  g_output.output_pointer = nullptr;
  g_output.output_limit = 0;
  forget_output();
  if (check_member(entry != nullptr ? entry->path : nullptr) != 0) return 0;

  if (entry == nullptr) {
    g_output.output_handle = -1;
    // The block's size is a 16-bit quantity: larger members are refused, silently
    // as every refusal in memory mode.
    if (g_member.original_size > kLargestMemoryMember) {
      skip_member();
      return 0;
    }
    std::free(g_memory_block);
    g_memory_block = nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(g_member.original_size + 1));
    if (block == nullptr) fatal_message(107);
    block[g_member.original_size] = 0;
    g_memory_block = block;
    g_output.output_pointer = block;
    g_output.output_limit = g_member.original_size;
  } else {
    bool whole = g_member.extended_file_position == 0;
    bool pending = g_split.path[0] != '\0';
    if ((pending || !whole) && (whole || !continues_split(entry->path))) {
      // A continuation of nothing, or from another place than where its member
      // stopped, or a member unfinished and not continued: damaged volumes, and
      // the archive ends here.
      g_split.path[0] = '\0';
      fatal_message(103);
    }
    if (whole) {
      make_directories(entry->path);
      platform::FindRecord existing;
      if (platform::dos_find_first(entry->path, 0, existing) == 0 && existing.date == (entry->time_stamp >> 16) &&
          existing.time == (entry->time_stamp & 0xFFFF)) {
        skip_identical(entry->path);
        return 0;
      }
    } else if (g_split.state != SplitState::written) {
      skip_continuation(entry->path);
      return 0;
    }
    if (!open_output(entry->path, !whole)) fatal_message(102, {entry->path});
  }

  if (g_member.host_os != 0 && g_member.file_type == 0) show_message(19);
  extract_data();

  if (entry != nullptr) {
    if (g_member.extended_file_position == 0) stamp_exe_locator(g_output.output_handle, entry->path);
    if (g_member.flags & kFlagVolume) {
      long long file_end = -1;
      if (g_output.text_mode) file_end = platform::dos_seek(g_output.output_handle, 0, platform::SeekOrigin::current);
      split_goes_on(entry->path, static_cast<uint64_t>(g_member.extended_file_position) + member_bytes(),
                    file_end, SplitState::written);
    }
    platform::dos_set_file_time(g_output.output_handle, static_cast<uint16_t>(entry->time_stamp >> 16),
                                static_cast<uint16_t>(entry->time_stamp & 0xFFFF));
    close_output();
    if (g_member.host_os == 0) platform::dos_set_attributes(entry->path, g_member.file_mode);
  }
  g_output.output_pointer = nullptr;
  if (!crc_matches(g_member.file_crc)) {
    ++g_crc_errors;
    show_kept_message(entry != nullptr ? entry->path : nullptr, 106);
  }
  return 1;
}

}  // namespace kel
