// A small program for the real-terminal test: draws a double-framed window and a
// message box, then shows the code of each key pressed until 'q'.
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/screen.h"
#include "console/windows.h"
#include "platform/linux/terminal_console.h"
#include "platform/video.h"
#include "resources/catalog.h"

int main() {
  kel::platform::console_install(kel::platform::make_terminal_console());
  static char catalog[] = "5:\r\nHello from the message box %1\r\n9:\r\n";
  kel::parse_message_catalog(catalog);
  if (kel::init_video() != 0) {
    kel::platform::console_shutdown();
    return 255;
  }
  kel::g_screen_ready = 1;
  kel::draw_window(1, 4, 5, 0, 2, 34, 14);
  kel::set_colour_role(4);
  kel::print_at(7, 2, "Installable programs");
  kel::message_box(5, 5, {"(probe)"});
  int shown = 0;
  for (;;) {
    uint16_t key = kel::wait_key();
    if (key == 'q') break;
    char line[32];
    std::snprintf(line, sizeof line, "key %u", static_cast<unsigned>(key));
    kel::set_colour_role(5);
    kel::print_at(2, static_cast<int16_t>(4 + (shown++ % 10)), "%s", {line});
  }
  kel::platform::console_shutdown();
  return 0;
}
