#include "shell/program_script.h"

#include <cstring>

#include "archive/extract.h"
#include "fs/compose_path.h"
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

void set_directory(char* directory, const char* text) {
  if (text == nullptr) return;
  copy_cut(directory, kPathSize, text);
  compose_path(nullptr, directory, nullptr, 1);
}

}  // namespace

int apply_install_script(ProgramEntry& entry, const char* comment) {
  ScriptValues values;
  if (!parse_install_script(comment, values)) return -1;
  if (values.origin != nullptr) copy_cut(g_shell.origin_line, kPathSize, values.origin);
  set_directory(g_shell.program_directory, values.program_directory);
  set_directory(g_shell.batch_directory, values.batch_directory);
  keep(entry.dir, values.dir);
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
