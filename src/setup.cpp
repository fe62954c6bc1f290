// setup: the DOS entry of the installer, SETUP.EXE (the DOS host lies in src/platform/dos/). DOS hands over the command tail
// and, behind the environment, the program's own path (argument 0).
#include "platform/dos/breaks.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/program_segment.h"
#include "platform/dos/test_hooks.h"
#include "platform/video.h"
#include "shell/startup.h"

extern "C" char __ring_paragraphs[];  // from the linker script

namespace {

constexpr int kMostArguments = 64;
char g_program_path[128];
char g_tail[128];
const char* g_arguments[kMostArguments + 1];

// Gives back any memory DOS allotted beyond the data segment's 64 KB and the
// ring segment behind it, so that a run command finds room.
void shrink_memory() {
  auto ring_paragraphs = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__ring_paragraphs));
  auto end = static_cast<uint16_t>(kel::dos::data_segment() + 0x1000 + ring_paragraphs);
  kel::dos::resize_memory(dos_psp_segment, static_cast<uint16_t>(end - dos_psp_segment));
}

}  // namespace

extern "C" int dos_main() {
  shrink_memory();
  kel::dos::fail_critical_errors();
  kel::dos::breaks_take();
  kel::dos::test_hooks_start();
  // Before DOS 3.0 there is no path behind the environment: no arguments at all.
  int argc = 0;
  if ((kel::dos::version() & 0xFF) >= 3 && kel::dos::program_path(g_program_path, sizeof g_program_path)) {
    g_arguments[argc++] = g_program_path;
    kel::dos::command_tail(g_tail);
    for (char* p = g_tail; *p && argc < kMostArguments;) {
      while (*p == ' ' || *p == '\t') *p++ = '\0';
      if (!*p) break;
      g_arguments[argc++] = p;
      while (*p && *p != ' ' && *p != '\t') ++p;
    }
  }
  g_arguments[argc] = nullptr;
  int status = kel::installer_main(argc, g_arguments);
  kel::platform::console_shutdown();
  kel::dos::end_program(static_cast<uint8_t>(status));
}
