#include "console/messages.h"

#include "console/recovery.h"
#include "console/windows.h"

namespace kel {

void show_message(int16_t number, std::initializer_list<const char*> args) { message_box(5, number, args); }

int16_t g_last_fatal_message = 0;

void fatal_message(int16_t number, std::initializer_list<const char*> args) {
  g_last_fatal_message = number;
  message_box(3, number, args);
  return_to_error_point();
}

}  // namespace kel
