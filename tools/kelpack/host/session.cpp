#include "host/session.h"

#include <filesystem>
#include <vector>

#include "archive/crc.h"
#include "fs/compose_path.h"
#include "platform/linux/batch_console.h"
#include "platform/drives.h"
#include "resources/catalog.h"
#include "resources/shipped_catalog.h"
#include "host/progress_bar.h"

namespace kel::pack {

void start_session() {
  platform::console_install(console_with_progress(platform::make_batch_console()));
  // The catalog is parsed in place, so once: a second session (fuzzing, tests)
  // keeps the parsed one.
  static bool parsed = [] {
    static std::vector<char> catalog(kShippedCatalog, kShippedCatalog + kShippedCatalogSize);
    catalog.push_back('\0');
    parse_message_catalog(catalog.data());
    return true;
  }();
  (void)parsed;
  make_crc_table();
}

std::string map_host_file(char letter, const std::string& host_file) {
  std::filesystem::path p = std::filesystem::absolute(host_file);
  platform::drives_map(letter, p.parent_path().string());
  std::string dos = std::string(1, letter) + ":\\" + p.filename().string();
  if (dos.size() >= kPathSize) return "";
  return dos;
}

std::string message(int number) {
  const char* text = message_text(static_cast<int16_t>(number));
  return text != nullptr ? text : "";
}

}  // namespace kel::pack
