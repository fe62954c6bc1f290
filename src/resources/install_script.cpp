#include "resources/install_script.h"

#include <cstring>

#include "resources/editor_marks.h"

namespace kel {
namespace {

enum Kind { kText = 1, kTextKeepingLines = 2, kThousands = 3 };

struct Keyword {
  const char* name;
  Kind kind;
  const char* ScriptValues::*text;  // where a text goes (null for SIZE)
};

const Keyword kKeywords[] = {
    {"ORIG", kText, &ScriptValues::origin},
    {"PRGDIR", kText, &ScriptValues::program_directory},
    {"BATDIR", kText, &ScriptValues::batch_directory},
    {"DIR", kTextKeepingLines, &ScriptValues::dir},
    {"SIZE", kThousands, nullptr},
    {"BATCH", kTextKeepingLines, &ScriptValues::batch},
    {"DESC", kText, &ScriptValues::desc},
    {"CONFECT", kTextKeepingLines, &ScriptValues::confect},
    {"TITLE", kText, &ScriptValues::title},
    {"EXEC", kText, &ScriptValues::exec},
};

void erase_at(char* p) { std::memmove(p, p + 1, std::strlen(p + 1) + 1); }

// Format notes: inside a value a backslash at a line end keeps the line break, a
// plain line end becomes a space (except for DIR, BATCH and CONFECT), runs of
// spaces shrink to one, and blanks at line ends go.
void clean_value(char* value, Kind kind) {
  char* s = value;
  while (*s != '\0') {
    while (*s == '\n' && s > value && s[-1] == ' ') {
      erase_at(s - 1);
      --s;
    }
    if (*s == '\n' && s > value && s[-1] == '\\') {
      erase_at(s - 1);
      // the line feed, now at s - 1, stays; the scan goes on behind it
      continue;
    }
    if ((*s == ' ' || *s == '\n') && s[1] == ' ') {
      erase_at(s + 1);
      continue;
    }
    if (*s == ' ' || *s == '\n') {
      if (*s == '\n' && kind != kTextKeepingLines) *s = ' ';
    }
    ++s;
  }
}

// SIZE: a signed decimal number of thousands of bytes, held in 32 bits. A number
// whose bytes do not fit in 32 bits is no size a drive can offer: it is held as
// the largest, so the free-space test refuses it instead of a wrapped small one.
uint32_t read_thousands(const char* text) {
  constexpr uint32_t kLargest = kSizeBeyond32Bits;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  uint32_t value = 0;
  bool beyond = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    uint32_t digit = static_cast<uint32_t>(*text - '0');
    if (value > (kLargest - digit) / 10) beyond = true;
    else value = value * 10 + digit;
  }
  if (!negative && (beyond || value > kLargest / 1000u)) return kLargest;
  return (negative ? 0u - value : value) * 1000u;
}

void store(const Keyword& keyword, const char* value, ScriptValues& values) {
  if (keyword.kind == kThousands) {
    values.size = read_thousands(value);
    values.size_given = true;
  } else {
    values.*keyword.text = value;
  }
}

}  // namespace

bool holds_install_script(const char* comment) {
  return comment != nullptr && comment[byte_order_mark(comment)] == '#';
}

size_t read_script_text(const char* comment, char* out) {
  if (comment == nullptr) {
    out[0] = '\0';
    return 0;
  }
  size_t length = strnlen(comment, kScriptSize);
  size_t from = byte_order_mark(comment);
  // A script written on DOS ends its lines in CR LF, and ARJ stores the comment
  // as it was written: a carriage return in front of a line feed, or at the end,
  // is part of the line end. Kept, it would end every value in a byte that no
  // directory or file name holds. A 0x1A is DOS's end-of-file mark (COPY CON and
  // many editors write one behind the last line, and ARJ stores it too): the text
  // ends there, as DOS's own TYPE and COPY read it.
  size_t kept = 0;
  for (size_t i = from; i < length && comment[i] != kDosEndOfFile; ++i) {
    if (comment[i] == '\r' && (i + 1 == length || comment[i + 1] == '\n' || comment[i + 1] == kDosEndOfFile))
      continue;
    out[kept++] = comment[i];
  }
  out[kept] = '\0';
  return kept;
}

char* split_script_entry(char* entry, ScriptEntry& out) {
  // The next entry: a '#' right behind a line feed. Blanks and line ends in
  // front of it end this entry's value.
  char* next = nullptr;
  for (char* p = entry + 1; *p; ++p) {
    if (*p == '#' && p[-1] == '\n') {
      next = p;
      break;
    }
  }
  // The last value is trimmed the same way at the end of the text: a script's
  // final line feed (as most editors and ARJ leave it) would otherwise end a
  // DIR in a line feed, an unusable directory name.
  char* end = next != nullptr ? next : entry + std::strlen(entry);
  for (char* q = end; q - 1 > entry && (q[-1] == '\n' || q[-1] == ' '); --q) q[-1] = '\0';

  char* keyword = entry + 1;
  char* v = keyword;
  while (*v && *v != ' ' && *v != '\n') ++v;
  while (*v == ' ' || *v == '\n') *v++ = '\0';
  for (char* c = keyword; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
  out.keyword = keyword;
  out.value = v;
  return next;
}

bool is_script_keyword(const char* keyword) {
  for (const Keyword& row : kKeywords)
    if (std::strcmp(row.name, keyword) == 0) return true;
  return false;
}

bool parse_install_script(const char* comment, ScriptValues& values, char* work) {
  values = ScriptValues{};
  read_script_text(comment, work);
  if (work[0] != '#') return false;

  char* k = work;
  while (k != nullptr && *k == '#') {
    ScriptEntry entry;
    char* next = split_script_entry(k, entry);
    if (*entry.value != '\0') {
      for (const Keyword& row : kKeywords) {
        if (std::strcmp(row.name, entry.keyword) == 0) {
          clean_value(entry.value, row.kind);
          store(row, entry.value, values);
          break;
        }
      }
    }
    k = next;
  }
  return true;
}

}  // namespace kel
