/*
 * Shows catalog messages by number in the message box. Messages about skipped or damaged members
 * are also kept in a fixed buffer of a third of a box, together with a running count. A fatal
 * message records its number before returning to the error point.
 */
#include "console/messages.h"

#include <cstring>

#include "console/recovery.h"
#include "console/windows.h"
#include "resources/catalog.h"

namespace kel {

void show_message(int16_t number, std::initializer_list<const char*> args) { message_box(5, number, args); }

namespace {

// A third of a message box: the result message that shows them has room for the rest.
char g_kept[kMessageBoxBufferSize / 3];
size_t g_kept_length = 0;
int g_kept_count = 0;

}  // namespace

// The message is formatted again here, because show_message only draws it; a prefix is joined to
// it with one space.
void show_kept_message(const char* prefix, int16_t number, std::initializer_list<const char*> args) {
  show_message(number, args);
  ++g_kept_count;
  char text[kMessageBoxBufferSize];
  format_message_list(text, sizeof text, message_text(number), TextArgs(args.begin(), args.size()));
  char expanded[kMessageBoxBufferSize];
  format_message(expanded, sizeof expanded, "%1%2%3",
                 {prefix != nullptr ? prefix : "", prefix != nullptr ? " " : "", text});
  size_t length = std::strlen(expanded);
  bool ends_line = length > 0 && expanded[length - 1] == '\n';
  size_t needed = length + (ends_line ? 0 : 1);
  // A message that does not fit with its line feed and terminator is dropped whole, and the count
  // still grows. Example: a 500-byte buffer with 495 used rejects a 5-byte message, since 500 >=
  // 500.
  if (g_kept_length + needed >= sizeof g_kept) return;
  std::memcpy(g_kept + g_kept_length, expanded, length);
  g_kept_length += length;
  if (!ends_line) g_kept[g_kept_length++] = '\n';
  g_kept[g_kept_length] = '\0';
}

void clear_kept_messages() {
  g_kept_length = 0;
  g_kept[0] = '\0';
  g_kept_count = 0;
}

const char* kept_messages() { return g_kept; }
int kept_message_count() { return g_kept_count; }

int16_t g_last_fatal_message = 0;

void fatal_message(int16_t number, std::initializer_list<const char*> args) {
  g_last_fatal_message = number;
  // Role 3 marks a fatal box, where show_message uses 5.
  message_box(3, number, args);
  return_to_error_point();
}

}  // namespace kel
