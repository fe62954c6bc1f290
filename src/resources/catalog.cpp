#include "resources/catalog.h"

#include "resources/editor_marks.h"

namespace kel {

MessageCatalog g_catalog;

void catalog_reset() { g_catalog.count = 0; }

// Format notes. A label is a number at the start of a line followed by a colon;
// its text runs to the next label. Texts flow: line ends and runs of spaces become
// one space, and "\n" forces a line break. A tilde toggles preformatted mode, in
// which spaces become underscores and line ends stay. Digits at a line start are
// taken as a label's digits before the colon is seen; that is also what turns the
// space of the previous line end into the previous message's terminator.
void parse_message_catalog(char* text) {
  char* read = text;
  // A byte-order mark (Windows editors put one in front of UTF-8) would stand
  // before the first label and hide it; DOS's end-of-file mark 0x1A, which COPY
  // CON and many editors write behind the last line, ends the text as DOS's TYPE
  // reads it, instead of showing as a glyph at the end of the last message.
  read += byte_order_mark(read);
  for (char* p = read; *p != '\0'; ++p)
    if (*p == kDosEndOfFile) {
      *p = '\0';
      break;
    }
  char* write = text;
  bool flowing = false;
  bool space_pending = false;
  bool line_start = true;
  uint16_t number = 0;
  g_catalog.count = 0;

  auto put = [&](char c) { *write++ = c; };

  while (g_catalog.count < kCatalogEntries && *read != '\0') {
    char c = *read++;
    if (c == '\n') {
      line_start = true;
      if (!flowing) {
        put('\n');
      } else if (!space_pending) {
        put(' ');
        space_pending = true;
      }
    } else if (c == '\r') {
    } else if (c == ' ') {
      if (!flowing) {
        put('_');
      } else if (!space_pending) {
        put(' ');
        space_pending = true;
      }
    } else if (c == '\\') {
      char next = *read;
      if (next == '\0') {
        put('\\');
        break;
      }
      ++read;
      if (next == 'n') {
        put('\n');
        line_start = true;
        space_pending = true;
      } else {
        put('\\');
        put(next);
      }
    } else if (c == '~') {
      flowing = !flowing;
    } else if (line_start && c >= '0' && c <= '9') {
      if (g_catalog.count > 0 && write > text && write[-1] == ' ') write[-1] = '\0';
      number = static_cast<uint16_t>(number * 10 + (c - '0'));
      flowing = true;
    } else if (line_start && number != 0 && c == ':') {
      while (*read != '\0' && *read != '\n') ++read;
      if (*read == '\0') break;
      ++read;
      if (g_catalog.count > 0) put('\0');
      g_catalog.entries[g_catalog.count].number = static_cast<int16_t>(number);
      g_catalog.entries[g_catalog.count].text = write;
      ++g_catalog.count;
      number = 0;
      line_start = false;
    } else {
      put(c);
      space_pending = false;
      line_start = false;
      number = 0;
    }
  }
  *write = '\0';
}

const char* message_text(int16_t number) {
  for (int i = 0; i < g_catalog.count; ++i)
    if (g_catalog.entries[i].number == number) return g_catalog.entries[i].text;
  return nullptr;
}

}  // namespace kel
