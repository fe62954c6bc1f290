/*
 * Prepares what every kelpack command needs before it reads an archive and maps the host file the
 * command names onto a DOS drive. start_session installs a console that wraps the batch console
 * with the progress bar, parses the shipped message catalog once per process, and builds the CRC
 * table. open_session runs start_session first and checks that the file is readable; only then
 * does it map the file's folder to drive A:. Either failure prints a message and returns an empty
 * DOS path.
 */
#include "host/session.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "archive/crc.h"
#include "fs/compose_path.h"
#include "platform/linux/batch_console.h"
#include "platform/drives.h"
#include "resources/catalog.h"
#include "resources/shipped_catalog.h"
#include "host/host_read.h"
#include "host/progress_bar.h"

namespace kel::pack {

void start_session() {
  platform::console_install(console_with_progress(platform::make_batch_console()));
  // The catalog is parsed in place, so once: a second session (fuzzing, tests)
  // keeps the parsed one.
  static bool parsed = [] {
    // The copy gets a terminating zero for the in-place parse, and being static it outlives this
    // call and any later session.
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
  // The check is >= because the installer's path needs room for its terminating zero. The drive is
  // already mapped even when this returns empty.
  if (dos.size() >= kPathSize) return "";
  return dos;
}

std::string message(int number) {
  const char* text = message_text(static_cast<int16_t>(number));
  // A number the catalog lacks gives an empty text rather than a null pointer.
  return text != nullptr ? text : "";
}

std::string open_session(const std::string& file) {
  start_session();
  std::string error;
  if (!host_file_readable(file, error)) {
    std::fprintf(stderr, "kelpack: %s\n", error.c_str());
    return "";
  }
  // The whole folder is mapped, so the installer also sees the files beside the given one, such as
  // later volumes.
  std::string dos = map_host_file('A', file);
  if (dos.empty()) std::fprintf(stderr, "kelpack: %s: path too long for the installer (79 characters)\n", file.c_str());
  return dos;
}

}  // namespace kel::pack
