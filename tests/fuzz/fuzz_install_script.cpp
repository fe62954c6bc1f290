// Install scripts of any bytes: the parser stays inside its buffers and the
// globals stay terminated within their 80 bytes; a script read over the comment
// buffer itself, as the shell reads it, gives the values a copy gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/headers.h"
#include "platform/drives.h"
#include "resources/install_script.h"
#include "shell/program_script.h"
#include "shell/program_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The drive map is set up once per process, with C: pointing at /tmp, and each run reuses it.
  static bool ready = [] {
    kel::platform::drives_reset();
    kel::platform::drives_map('C', "/tmp");
    return true;
  }();
  (void)ready;
  // The fuzz bytes carry no terminator, so they are copied into a string whose c_str() ends in
  // NUL; a NUL inside the input ends the script early.
  std::string text(reinterpret_cast<const char*>(data), size);
  kel::ProgramEntry entry;
  std::strcpy(entry.name, "FUZZ.ARJ");
  kel::apply_install_script(entry, text.c_str());
  // Each shell field must hold a NUL within kPathSize bytes.
  if (strnlen(kel::g_shell.origin_line, kel::kPathSize) >= kel::kPathSize) __builtin_trap();
  if (strnlen(kel::g_shell.program_directory, kel::kPathSize) >= kel::kPathSize) __builtin_trap();
  if (strnlen(kel::g_shell.batch_directory, kel::kPathSize) >= kel::kPathSize) __builtin_trap();

  char comment[kel::kCommentSize];
  // At most kCommentSize - 1 bytes are copied, so the terminator at comment[n] always fits in the
  // buffer.
  size_t n = strnlen(text.c_str(), sizeof comment - 1);
  std::memcpy(comment, text.c_str(), n);
  comment[n] = '\0';
  kel::ScriptValues copied, in_place;
  bool copied_script = kel::parse_install_script(comment, copied);
  // The extra comment argument makes the parser read the script over the buffer itself rather than
  // over a copy.
  bool in_place_script = kel::parse_install_script(comment, in_place, comment);
  if (copied_script != in_place_script || copied.size != in_place.size || copied.size_given != in_place.size_given)
    __builtin_trap();
  // These member pointers let one loop compare all nine text fields of the two results.
  const char* kel::ScriptValues::*texts[] = {
      &kel::ScriptValues::origin, &kel::ScriptValues::program_directory, &kel::ScriptValues::batch_directory,
      &kel::ScriptValues::dir,    &kel::ScriptValues::batch,             &kel::ScriptValues::desc,
      &kel::ScriptValues::confect, &kel::ScriptValues::title,            &kel::ScriptValues::exec};
  for (auto field : texts) {
    const char* a = copied.*field;
    const char* b = in_place.*field;
    // A field must be null in both results, or else equal text in both.
    if ((a == nullptr) != (b == nullptr) || (a != nullptr && std::strcmp(a, b) != 0)) __builtin_trap();
  }
  return 0;
}
