#include "checks/script_display_checks.h"

#include <cstring>

#include "console/windows.h"
#include "format/dos_name.h"
#include "fs/compose_path.h"
#include "fs/member_name.h"
#include "platform/linux/cp437.h"
#include "resources/install_script.h"

namespace kel::pack {
namespace {

// The length of the UTF-8 sequence at text (2 to 4), or 0 when none starts there.
size_t utf8_sequence(const unsigned char* text, size_t left) {
  unsigned char lead = text[0];
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || length > left) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((text[i] & 0xC0) != 0x80) return 0;
  return length;
}

std::string as_dos_shows(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    char utf8[3];
    out.append(utf8, static_cast<size_t>(platform::cp437_to_utf8(c, utf8)));
  }
  return out;
}

// The first line of the script that holds a UTF-8 sequence, as a warning.
void check_utf8(const std::string& script, Problems& warnings) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(script.data());
  for (size_t i = 0; i < script.size(); ++i) {
    if (utf8_sequence(bytes + i, script.size() - i) == 0) continue;
    size_t start = script.rfind('\n', i);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = script.find('\n', i);
    std::string line = script.substr(start, (end == std::string::npos ? script.size() : end) - start);
    size_t number = 1;
    for (size_t k = 0; k < start; ++k) number += script[k] == '\n';
    // The line as UTF-8 goes to the terminal as it is; shown_problem would show
    // its bytes as code page 437, which is what the second quote does.
    warnings.push_back("install script: line " + std::to_string(number) +
                       " is UTF-8, which the DOS screen shows as code page 437 (\"" + as_dos_shows(line) +
                       "\"); save the script in code page 437, e.g. iconv -f UTF-8 -t CP437");
    return;
  }
}

// True when every part of path between backslashes is a DOS 8.3 name; a drive
// ("C:") may lead when may_name_drive.
bool dos_names(const std::string& path, bool may_name_drive) {
  size_t at = 0;
  if (may_name_drive && path.size() >= 2 && path[1] == ':') at = 2;
  if (at < path.size() && path[at] == '\\') ++at;
  while (at < path.size()) {
    size_t end = path.find('\\', at);
    if (end == std::string::npos) end = path.size();
    const char* name = path.c_str() + at;
    size_t length = end - at;
    // "." and ".." and device names are named by the installer's refusals.
    bool dots = (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
    if (!dots && !is_dos_device_name(name, length) && !dos_name_fits(name, length)) return false;
    at = end + 1;
  }
  return true;
}

// Menu lines are printed from column 2 of a window whose frame stands at 33;
// the description window lays out 12 lines of 43 columns; the origin line
// starts at column 6 of an 80-column screen.
constexpr size_t kTitleColumns = 31;
constexpr int16_t kDescriptionWidth = 43;
constexpr int kDescriptionLines = 12;
constexpr size_t kOriginColumns = 74;

void check_sizes(const ScriptValues& v, Problems& warnings) {
  if (v.title != nullptr && std::strlen(v.title) > kTitleColumns)
    warnings.push_back("install script: #TITLE has " + std::to_string(std::strlen(v.title)) +
                       " characters; the menu line holds " + std::to_string(kTitleColumns) +
                       " and the rest is written over the window's frame");
  if (v.desc != nullptr) {
    int lines = layout_lines(v.desc, kDescriptionWidth);
    if (lines > kDescriptionLines)
      warnings.push_back("install script: #DESC takes " + std::to_string(lines) + " lines of " +
                         std::to_string(kDescriptionWidth) + " columns; the description window shows " +
                         std::to_string(kDescriptionLines) + " and cuts the rest");
  }
  if (v.origin != nullptr && std::strlen(v.origin) > kOriginColumns)
    warnings.push_back("install script: #ORIG has " + std::to_string(std::strlen(v.origin)) +
                       " characters; the top line holds " + std::to_string(kOriginColumns));
}

}  // namespace

void check_script_display(const std::string& comment, Problems& problems, Problems& warnings) {
  static char text[kScriptSize + 1];
  size_t length = read_script_text(comment.c_str(), text);
  std::string script(text, length);
  if (script.empty() || script[0] != '#') return;
  check_utf8(script, warnings);
  ScriptValues v;
  if (!parse_install_script(comment.c_str(), v)) return;
  const struct {
    const char* keyword;
    const char* value;
    bool may_name_drive;
  } folders[] = {{"DIR", v.dir, false}, {"PRGDIR", v.program_directory, true}, {"BATDIR", v.batch_directory, true}};
  for (const auto& f : folders) {
    if (f.value == nullptr) continue;
    std::string value = f.value;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ' || value.back() == '\\')) value.pop_back();
    if (value.empty() || value.find('\n') != std::string::npos || !is_dos_path_text(f.value, f.may_name_drive))
      continue;  // named by check_script
    if (!dos_names(value, f.may_name_drive))
      problems.push_back(std::string("install script: #") + f.keyword + " \"" + value +
                         "\" is not made of DOS names (each up to 8 characters, a dot and 3, no blanks); "
                         "DOS cuts or refuses such a folder, so the program lands elsewhere or not at all");
  }
  check_sizes(v, warnings);
}

}  // namespace kel::pack
