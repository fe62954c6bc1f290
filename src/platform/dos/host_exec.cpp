// The environment and the run command of the platform interface, on DOS itself.
#include <cstring>

#include "platform/dos/breaks.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/program_segment.h"
#include "platform/exec.h"
#include "platform/video.h"

namespace kel::platform {

bool dos_getenv(const char* name, char* value, size_t size) {
  return dos::environment_value(name, value, static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size));
}

char dos_switch_char() { return dos::switch_char(); }

int dos_exec(const char* program, const char* switch_arg, const char* command_text) {
  // The command tail: its length, the switch, a blank, the text, a carriage return.
  uint8_t tail[128];
  size_t switch_length = std::strlen(switch_arg);
  size_t text_length = std::strlen(command_text);
  if (switch_length + 1 + text_length > 126) return -1;
  uint8_t n = 0;
  for (size_t i = 0; i < switch_length; ++i) tail[1 + n++] = static_cast<uint8_t>(switch_arg[i]);
  tail[1 + n++] = ' ';
  for (size_t i = 0; i < text_length; ++i) tail[1 + n++] = static_cast<uint8_t>(command_text[i]);
  tail[0] = n;
  tail[1 + n] = '\r';
  console_suspend();
  // The program gets DOS's own break handling, as the user set it: a break
  // there is the program's (DOS ends it, or COMMAND.COM asks), and the
  // installer takes the keys back when it returns.
  dos::breaks_give_back();
  int result = dos::execute(program, tail);
  dos::breaks_take();
  console_resume();
  return result;
}

}  // namespace kel::platform
