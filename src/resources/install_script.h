// The install script an archive carries as its main-header comment: lines of
// "#KEYWORD value", read into a record of values that the shell applies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kel {

constexpr int kScriptSize = 2048;

// A SIZE whose bytes do not fit in 32 bits is held as this, the largest: no
// drive offers it (and no SIZE of whole thousands is it).
constexpr uint32_t kSizeBeyond32Bits = 0xFFFFFFFFu;

// What a script says; a keyword it does not give stays null (or size_given false).
// A keyword given more than once keeps its last value. The texts are cleaned as
// the keyword asks and point into the work buffer the script was read into.
struct ScriptValues {
  const char* origin = nullptr;             // ORIG: the line at the top of the menu
  const char* program_directory = nullptr;  // PRGDIR
  const char* batch_directory = nullptr;    // BATDIR
  const char* dir = nullptr;                // DIR: the subdirectory below the program directory
  const char* batch = nullptr;              // BATCH: the start batch file
  const char* desc = nullptr;               // DESC: the menu's description
  const char* confect = nullptr;            // CONFECT: the file that receives the code
  const char* title = nullptr;              // TITLE
  const char* exec = nullptr;               // EXEC: the command run after the install
  uint32_t size = 0;                        // SIZE, in bytes (the script gives kilobytes)
  bool size_given = false;
};

// True when comment holds a script: it begins with '#' (behind a UTF-8
// byte-order mark, if any).
bool holds_install_script(const char* comment);

// The text of the script in comment (its first kScriptSize bytes) as the parser
// reads it, into out (kScriptSize + 1 bytes): a UTF-8 byte-order mark at the start
// goes, a carriage return ends a line only in front of a line feed or at the end,
// and a 0x1A (DOS's end-of-file mark) ends the text. Returns its length. out may
// be comment's own buffer: the text only shrinks as it is read.
size_t read_script_text(const char* comment, char* out);

// One entry of a script in the text read_script_text gives, as the parser splits
// it in place: the keyword behind its '#' (upper case) and the value, each ended
// by a NUL, the value as written (line ends kept, not yet cleaned).
struct ScriptEntry {
  char* keyword;
  char* value;
};
// Splits the entry that begins at entry (a '#'): an entry ends at the next '#'
// right behind a line feed, and blanks and line ends in front of that end its
// value. Returns the next entry, or null at the end of the text.
char* split_script_entry(char* entry, ScriptEntry& out);
// True when keyword (upper case) is one the installer reads.
bool is_script_keyword(const char* keyword);

// Reads the script in comment (the first kScriptSize bytes) into work (kScriptSize
// + 1 bytes) and parses it there. work may be comment's own buffer, when the
// comment is not needed afterwards: reading and cleaning only shrink the text.
// False when the comment holds no script (its text does not start with '#').
bool parse_install_script(const char* comment, ScriptValues& values, char* work);

// The same in a buffer of the parser's own, which the next parse overwrites (a
// program that does not call it, as the DOS engine, carries no such buffer).
inline bool parse_install_script(const char* comment, ScriptValues& values) {
  static char work[kScriptSize + 1];
  return parse_install_script(comment, values, work);
}

}  // namespace kel
