#include "resources/install_script.h"

#include <cstring>

#include "archive/extract.h"
#include "fs/compose_path.h"

namespace kel {
namespace {

enum Kind { kOrigin = 0, kText = 1, kTextKeepingLines = 2, kThousands = 3, kDirectory = 4 };

// The scratch entry the keyword table points into; copied from and back to the
// caller's entry around each parse.
ProgramEntry g_scratch;

struct Keyword {
  const char* name;
  Kind kind;
  void* destination;
};

const Keyword kKeywords[] = {
    {"ORIG", kOrigin, g_shell.origin_line},
    {"PRGDIR", kDirectory, g_shell.program_directory},
    {"BATDIR", kDirectory, g_shell.batch_directory},
    {"DIR", kTextKeepingLines, &g_scratch.dir},
    {"SIZE", kThousands, &g_scratch.size},
    {"BATCH", kTextKeepingLines, &g_scratch.batch},
    {"DESC", kText, &g_scratch.desc},
    {"CONFECT", kTextKeepingLines, &g_scratch.confect},
    {"TITLE", kText, &g_scratch.title},
    {"EXEC", kText, &g_scratch.exec},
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

int32_t read_number(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  uint32_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<uint32_t>(*text++ - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

void store(const Keyword& keyword, const char* value) {
  switch (keyword.kind) {
    case kOrigin:
      copy_cut(static_cast<char*>(keyword.destination), kPathSize, value);
      break;
    case kText:
    case kTextKeepingLines: {
      size_t n = std::strlen(value);
      auto* copy = static_cast<char*>(checked_alloc(static_cast<uint16_t>(n + 1)));
      std::memcpy(copy, value, n + 1);
      *static_cast<const char**>(keyword.destination) = copy;
      break;
    }
    case kThousands:
      *static_cast<uint32_t*>(keyword.destination) = static_cast<uint32_t>(read_number(value)) * 1000u;
      break;
    case kDirectory: {
      auto* path = static_cast<char*>(keyword.destination);
      copy_cut(path, kPathSize, value);
      compose_path(nullptr, path, nullptr, 1);
      break;
    }
  }
}

}  // namespace

int parse_install_script(ProgramEntry& entry, const char* comment) {
  if (comment == nullptr || comment[0] != '#') return -1;
  g_scratch = entry;
  static char work[kScriptSize + 1];
  copy_cut(work, sizeof work, comment);

  char* k = work;
  while (k != nullptr && *k == '#') {
    // The next entry: a '#' right behind a line feed. Blanks and line ends in
    // front of it end this entry's value.
    char* next = nullptr;
    for (char* p = k + 1; *p; ++p) {
      if (*p == '#' && p[-1] == '\n') {
        next = p;
        break;
      }
    }
    if (next != nullptr)
      for (char* q = next; q - 1 > k && (q[-1] == '\n' || q[-1] == ' '); --q) q[-1] = '\0';

    char* keyword = k + 1;
    char* v = keyword;
    while (*v && *v != ' ' && *v != '\n') ++v;
    while (*v == ' ' || *v == '\n') *v++ = '\0';
    if (*v != '\0') {
      for (char* c = keyword; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
      for (const Keyword& row : kKeywords) {
        if (std::strcmp(row.name, keyword) == 0) {
          clean_value(v, row.kind);
          store(row, v);
          break;
        }
      }
    }
    k = next;
  }
  entry = g_scratch;
  if (entry.title == nullptr) entry.title = entry.name;
  return entry.dir != nullptr ? 0 : -1;
}

}  // namespace kel
