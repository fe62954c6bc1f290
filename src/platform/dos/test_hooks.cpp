#include "platform/dos/test_hooks.h"

#if KEL_DOS_TEST_HOOKS
#include <cstring>

#include "platform/dos/bios.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/program_segment.h"
#include "platform/video.h"

namespace kel::dos {

namespace {

// The keys lie beside the ring and the screen page (reached through GS), so that
// the test build leaves the heap nearly as much room as the installer itself.
constexpr int kKeyBytes = 512;
__attribute__((section(".ring_segment"))) platform::VideoByte g_keys[kKeyBytes];
int g_key_count = 0;
int g_key_next = 0;
bool g_keys_given = false;
char g_dump_folder[64];
int g_dumps = 0;

// One screen as the video memory holds it: 80 x 25 cells.
constexpr uint16_t kScreenBytes = 4000;

void dump_screen() {
  if (!g_dump_folder[0]) return;
  char name[80];
  std::strcpy(name, g_dump_folder);
  size_t n = std::strlen(name);
  std::strcpy(name + n, "\\SCR000.BIN");
  name[n + 4] = static_cast<char>('0' + g_dumps / 100 % 10);
  name[n + 5] = static_cast<char>('0' + g_dumps / 10 % 10);
  name[n + 6] = static_cast<char>('0' + g_dumps % 10);
  ++g_dumps;
  int handle = create_file(name, 0);
  if (handle < 0) return;
  uint16_t segment = bios_video_mode() == 7 ? 0xB000 : 0xB800;
  uint8_t row[kScreenBytes / 25];
  for (uint16_t at = 0; at < kScreenBytes; at = static_cast<uint16_t>(at + sizeof row)) {
    far_copy_in(row, segment, at, sizeof row);
    write_file(handle, row, sizeof row);
  }
  close_file(handle);
}

}  // namespace

void test_hooks_start() {
  char path[64];
  if (environment_value("KELKEYS", path, sizeof path)) {
    int handle = open_file(path, 0);
    if (handle >= 0) {
      uint8_t chunk[64];
      int n;
      while (g_key_count < kKeyBytes &&
             (n = read_file(handle, chunk, static_cast<uint16_t>(kKeyBytes - g_key_count < 64 ? kKeyBytes - g_key_count : 64))) > 0)
        for (int i = 0; i < n; ++i) g_keys[g_key_count++] = chunk[i];
      close_file(handle);
      g_keys_given = true;
    }
  }
  if (!environment_value("KELDUMP", g_dump_folder, sizeof g_dump_folder)) g_dump_folder[0] = '\0';
  bios_set_mode(bios_video_mode());  // a clean screen, cursor at the top
}

bool test_hooks_active() { return g_keys_given; }

// A key is typed only while the installer waits for one, as a person types
// after looking at the screen; a look for Esc during work finds none.
namespace {
bool g_waiting = false;
}

bool test_keys_left() { return g_key_next < g_key_count; }

bool test_key_waiting() { return g_waiting && test_keys_left(); }

void test_wait_for_key() {
  if (g_waiting || !test_keys_left()) return;
  dump_screen();
  g_waiting = true;
}

uint8_t test_read_char() {
  if (!test_key_waiting()) return 0;
  // The scan code behind a 0 belongs to the same key press.
  static bool after_zero = false;
  uint8_t c = g_keys[g_key_next++];
  after_zero = c == 0 && !after_zero;
  if (!after_zero) g_waiting = false;
  return c;
}

void test_hooks_finish() { dump_screen(); }

}  // namespace kel::dos
#endif
