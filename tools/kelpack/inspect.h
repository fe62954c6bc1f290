// kelpack list and kelpack test: what an archive or installer image holds, and
// whether every member decodes to its CRC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel::pack {

int list_command(const std::string& file);
// The full check (kelpack check): every member decoded and every rule the
// installer needs of names, scripts and the catalog.
int test_command(const std::string& file);

// One payload record of an installer image.
struct Part {
  std::string name;
  uint32_t offset;
  uint32_t size;
};
// The payload records of an installer image, or false when the file is no image.
bool payload_of(const std::string& dos_path, std::vector<Part>& parts, std::string& code);
// Decodes every member of one archive (all its volumes) and prints each fault;
// returns their number. part names a part of an image in what is printed.
int test_archive(const std::string& dos_path, int32_t start, const std::string& part = "");
// Starts a session with file on drive A: and returns its DOS path, or empty (with
// a message) when the path is too long for the installer. A later volume of a
// set (GAME.A01) becomes the set's first volume, in file too, with a note.
std::string open_session(std::string& file);

}  // namespace kel::pack
