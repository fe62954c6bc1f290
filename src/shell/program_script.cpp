#include "shell/program_script.h"

#include <cstring>

#include "archive/extract.h"
#include "console/messages.h"
#include "fs/compose_path.h"
#include "fs/member_name.h"
#include "resources/install_script.h"

namespace kel {
namespace {

// A lasting copy: the entry outlives the parser's buffer.
void keep(const char*& field, const char* text) {
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(checked_alloc(static_cast<uint16_t>(n + 1)));
  std::memcpy(copy, text, n + 1);
  field = copy;
}

// A directory value that no DOS path can hold (a control byte, a line end, a
// wildcard) would end up in every path composed from it: it is not taken, and
// the message says which value was passed over.
const char* checked_directory(const char* text, bool may_name_drive) {
  if (text == nullptr || is_dos_path_text(text, may_name_drive)) return text;
  show_message(108, {text});
  return nullptr;
}

void set_directory(char* directory, const char* text) {
  text = checked_directory(text, true);
  if (text == nullptr) return;
  copy_cut(directory, kPathSize, text);
  compose_path(nullptr, directory, nullptr, 1);
}

}  // namespace

int apply_install_script(ProgramEntry& entry, const char* comment, char* work) {
  ScriptValues values;
  if (!parse_install_script(comment, values, work)) return -1;
  if (values.origin != nullptr) copy_cut(g_shell.origin_line, kPathSize, values.origin);
  set_directory(g_shell.program_directory, values.program_directory);
  set_directory(g_shell.batch_directory, values.batch_directory);
  // DIR lies below the program directory and names no drive. Without a DIR the
  // menu presets the program directory and a direct install has no target, as
  // for a script that gives none.
  keep(entry.dir, checked_directory(values.dir, false));
  if (values.size_given) entry.size = values.size;
  keep(entry.batch, values.batch);
  keep(entry.desc, values.desc);
  keep(entry.confect, values.confect);
  keep(entry.title, values.title);
  keep(entry.exec, values.exec);
  if (entry.title == nullptr) entry.title = entry.name;
  return entry.dir != nullptr ? 0 : -1;
}

}  // namespace kel
