// The smallest program of the DOS toolchain: says hello through the BIOS
// teletype and through DOS standard output, names its own path, and ends
// with the status its command tail gives (a decimal number).
#include <cstring>

#include "platform/dos/bios.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/program_segment.h"

namespace {

char g_greeting[] = "hello from DOS";  // data, to show the data segment's relocation
char g_zeroed[64];                     // zero-filled data

void say(const char* text) {
  kel::dos::write_file(1, text, static_cast<uint16_t>(strlen(text)));
  for (const char* p = text; *p; ++p) kel::dos::bios_teletype(static_cast<uint8_t>(*p));
}

}  // namespace

extern "C" int dos_main() {
  char tail[128];
  kel::dos::command_tail(tail);
  say(g_greeting);
  say(g_zeroed[0] == 0 && g_zeroed[63] == 0 ? " zeroed" : " not zeroed");
  char path[80];
  if (kel::dos::program_path(path, sizeof path)) {
    say(" ");
    say(path);
  }
  say("\r\n");
  int status = 0;
  for (const char* p = tail; *p; ++p) {
    if (*p >= '0' && *p <= '9') status = status * 10 + (*p - '0');
  }
  return status;
}
