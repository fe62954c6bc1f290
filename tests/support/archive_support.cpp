/*
 * Shared fixture pieces for archive tests. SetUp installs the scripted console, loads the shipped
 * catalog and resets the archive machine with fresh a and c temporary directories; TearDown closes
 * the archive, the output and every DOS handle. The helpers copy or read the reference archives
 * kept in the source tree.
 */
#include "archive_support.h"

#include <filesystem>

#include "archive/crc.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "archive/output.h"
#include "archive/progress.h"
#include "console_support.h"
#include "platform/drives.h"
#include "platform/files.h"

namespace kel {

std::string reference_archives() { return std::string(KEL_SOURCE_DIR) + "/tests/data/archives"; }

void ArchiveTest::SetUp() {
  console_ = &use_scripted_console();
  load_shipped_catalog();
  reset_archive_machine(dirs_.make("a"), dirs_.make("c"));
}

void ArchiveTest::TearDown() {
  archive_close();
  close_output();
  platform::dos_close_all();
}

void ArchiveTest::copy_reference(const std::vector<std::string>& names) {
  for (const auto& n : names)
    std::filesystem::copy_file(reference_archives() + "/" + n, a(n),
                               std::filesystem::copy_options::overwrite_existing);
}

std::vector<uint8_t> ArchiveTest::tree_file(const std::string& rel) {
  return read_file(reference_archives() + "/tree/" + rel);
}

// Turns each "\n" into "\r\n": {'a', '\n'} becomes {'a', '\r', '\n'}; a "\r" already there is
// kept, so "\r\n" becomes "\r\r\n".
std::vector<uint8_t> ArchiveTest::with_crlf(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  for (uint8_t b : bytes) {
    if (b == '\n') out.push_back('\r');
    out.push_back(b);
  }
  return out;
}

}  // namespace kel
