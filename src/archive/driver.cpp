#include "archive/driver.h"

#include <cstring>

#include "archive/decode_extras.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "console/screen.h"
#include "console/windows.h"
#include "format/arj_header.h"
#include "format/volume_name.h"
#include "fs/compose_path.h"
#include "fs/member_name.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace kel {
namespace {

// Removes the output file of the member that was in work when the loop ended
// badly: only a file this call opened for output, never a path merely named.
void delete_unfinished() {
  close_output();
  if (g_output_path[0] != '\0') platform::dos_delete(g_output_path);
  forget_output();
}

// The first part of a member that goes on in the next volume, or none: it is
// unfinished until its last part is written, so the host removes it should the
// program be ended meanwhile.
void set_split_output(char* split_output, const char* path) {
  std::strcpy(split_output, path);
  platform::dos_unfinished_split(split_output);
}

// A further volume that holds no archive (or no readable main header) ends the
// install as damaged volumes do: said with the damaged-data message, and the
// first part of a member that was to go on in it removed. The first volume is
// the caller's to judge (it read the script from it).
void give_up_volume(const VolumeWalk& walk, char* split_output) {
  if (walk.number > 1) show_kept_message(nullptr, 103);
  if (split_output[0] != '\0') platform::dos_delete(split_output);
  set_split_output(split_output, "");
}

}  // namespace

int process_archive(const char* archive_path, int32_t start, const char* target, char* comment) {
  ArchiveEntry entry;
  VolumeWalk walk;
  walk.start = start;
  if (comment != nullptr) comment[0] = '\0';
  if (std::strlen(archive_path) >= sizeof entry.archive_path) return -1;
  std::strcpy(entry.archive_path, archive_path);
  // The output file of a member that goes on in the next volume: a user who gives
  // up at that volume's disk prompt, or a continuation that fails, must not leave
  // its first part behind.
  char split_output[kPathSize] = "";
  forget_split_member();

  for (;;) {
    while (archive_open(entry.archive_path) != 0) {
      char digits[3];
      volume_digits(walk.number, digits);
      show_message(8, {digits});
      uint16_t key = wait_key();
      message_box(0, 0);
      // The user may have swapped the disk: DOS must look at it anew.
      platform::dos_disk_reset();
      if (key == platform::kKeyEscape) {
        if (split_output[0] != '\0') platform::dos_delete(split_output);
        set_split_output(split_output, "");
        return -1;
      }
    }
    // Comment and memory mode run under the caller's error point, which closes
    // the archive when it is returned to.
    if (find_main_header(walk) < 0) {
      archive_close();
      give_up_volume(walk, split_output);
      return -1;
    }
    int r = read_header(entry, comment);
    if (target == nullptr) {
      int result = -1;
      if (read_header(entry, nullptr) == 0) {
        extract_file(nullptr);
        result = 0;
      }
      archive_close();
      return result;
    }
    if (r != 0 || comment != nullptr) {
      archive_close();
      if (r != 0) give_up_volume(walk, split_output);
      return r != 0 ? -1 : 0;
    }
    uint16_t continues = entry.continues;
    extras_archive_begin(entry.archive_path, false);

    // Directory mode: each member under an error point of its own.
    bool point_set = false;
    bool split = false;  // the last member goes on in the next volume
    RecoveryKind kind = recover([&] {
      r = read_header(entry, nullptr);
      while (r == 0) {
        // Nothing of an earlier member may be taken for this one's output.
        forget_output();
        point_set = true;
        split = (g_member.flags & kFlagVolume) != 0;
        char stored[kPathSize];
        std::strcpy(stored, entry.path);
        if (entry.name_too_long || !place_member_name(target, entry.path)) {
          // A name that cannot be placed below the target is skipped. The message
          // shows its control bytes as the screen does: a line feed in it would
          // otherwise start a line of the archive's making.
          for (char* p = stored; *p; ++p)
            if (is_control_byte(static_cast<uint8_t>(*p))) *p = kControlShownAs;
          show_kept_message(nullptr, 108, {stored});
          skip_member();
        } else {
          show_message(9, {entry.archive_path, entry.path});
          extract_file(&entry);
          // A continued member is the volume's first: once its part is written,
          // it is whole, unless it goes on again.
          if (!split && split_output[0] != '\0') set_split_output(split_output, "");
          if (read_key() == platform::kKeyEscape) {
            r = -1;
            return;
          }
        }
        r = read_header(entry, nullptr);
      }
      // A member header that is none, or whose CRC fails: damaged data, said
      // as the input layer says it.
      if (r < 0) show_kept_message(nullptr, 103);
    });
    if (kind != kRecoveryFinished) {
      if (kind != kRecoveryErrorPoint || !point_set) {
        // Not this point's return: the caller's point is still in force.
        extras_archive_end();
        archive_close();
        set_split_output(split_output, "");
        pass_on(kind);
      }
      r = -2;
    }
    extras_archive_end();
    archive_close();
    if (r < 0) {
      delete_unfinished();
      if (split_output[0] != '\0') platform::dos_delete(split_output);
      set_split_output(split_output, "");
      return r;
    }
    set_split_output(split_output, split && g_output_opened ? g_output_path : "");
    forget_output();
    if (!next_volume(entry.archive_path, continues, walk)) {
      if (split_output[0] == '\0') return 0;
      // The last volume ends with a member that was to go on: its file is not
      // whole.
      show_kept_message(nullptr, 103);
      platform::dos_delete(split_output);
      set_split_output(split_output, "");
      return -1;
    }
  }
}

}  // namespace kel
