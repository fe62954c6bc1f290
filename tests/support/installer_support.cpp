/*
 * Builds installer images and archives for the end-to-end tests, and runs kelinst. kelpack's
 * create and image subcommands make the well-formed ones, while write_raw_image and
 * long_matches_member lay out bytes directly. Each helper either writes through write_file or runs
 * a shell command through run_command or run_output, and kelpack's own output is thrown away.
 */
#include "installer_support.h"

#include <cstring>

#include "arj_builder.h"
#include "image_command.h"
#include "resources/shipped_catalog.h"

namespace kel {

// Both paths are fixed when the program starts, from the build folder given as KEL_BINARY_DIR.
const std::string kKelinst = std::string(KEL_BINARY_DIR) + "/kelinst";
const std::string kKelpackBinary = std::string(KEL_BINARY_DIR) + "/kelpack";

void write_tree(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  for (auto& [rel, content] : files) write_file(dir + "/" + rel, content);
}

// When a script is given, it is first written beside the archive as archive.script and passed with
// --script. The extra options go straight after create, and all output is discarded, so only the
// exit status reaches the caller.
int pack_archive(const std::string& archive, const std::string& tree, const std::string& script,
                 const std::string& extra) {
  std::string cmd = kKelpackBinary + " create " + extra;
  if (!script.empty()) {
    write_file(archive + ".script", script);
    cmd += " --script " + archive + ".script";
  }
  return run_command(cmd + " " + archive + " " + tree + " >/dev/null 2>&1");
}

int pack_image(const std::string& image, const std::vector<std::string>& archives, const std::string& extra) {
  // The installer's tests carry archives that break its rules on purpose.
  std::string cmd = kKelpackBinary + " image --force --output " + image + " " + extra;
  for (auto& a : archives) cmd += " " + a;
  return run_command(cmd + " >/dev/null 2>&1");
}

std::vector<uint8_t> catalog_archive() {
  std::vector<uint8_t> catalog(kShippedCatalog, kShippedCatalog + kShippedCatalogSize);
  return build_arj({stored_member("INST_ENG.RSC", catalog)}, "", 0, "RESOURCE.ARJ");
}

// The engine's bytes come with the offset of a locator inside them, and put patches its fields
// little-endian (n low bytes first, so 0x1234 in 2 bytes becomes 34 12). The engine's own length
// goes at locator+6, taken before any record is appended, and the record count at locator+10. Each
// record is a zeroed 43-byte header, with the data size at 26..29 and up to 12 name bytes at 30,
// followed directly by the data.
void write_raw_image(const std::string& image, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& records,
                     const std::string& code, bool good_signatures) {
  uint32_t locator = 0;
  std::vector<uint8_t> bytes = pack::installer_engine(code, &locator);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(locator + 6, static_cast<uint32_t>(bytes.size()), 4);
  put(locator + 10, static_cast<uint32_t>(records.size()), 2);
  // With good_signatures false, every bit of the locator's first byte is inverted and the rest of
  // the layout is left as it is.
  if (!good_signatures) bytes[locator] ^= 0xFF;
  for (auto& [name, data] : records) {
    std::vector<uint8_t> record(43, 0);
    for (int i = 0; i < 4; ++i) record[26 + i] = static_cast<uint8_t>(data.size() >> (8 * i));
    std::memcpy(record.data() + 30, name.data(), std::min<size_t>(name.size(), 12));
    bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  write_file(image, bytes);
}

// Eight literal flags of 9 bits each (a 0 bit, then the letter) fill exactly 72 bits, so the
// 3-byte matches start on a byte boundary. With 1000 matches the member is 9 + 3000 bytes packed
// and 8 + 256000 bytes unpacked.
ArjMember long_matches_member(const std::string& name, size_t matches) {
  BitWriter head;
  for (int i = 0; i < 8; ++i) {
    head.put(0, 1);
    head.put(static_cast<uint32_t>('a' + i), 8);
  }
  std::vector<uint8_t> packed = head.finish();  // 72 bits: whole bytes
  packed.reserve(packed.size() + 3 * matches);
  for (size_t i = 0; i < matches; ++i) packed.insert(packed.end(), {0xFF, 0xFC, 0x00});  // 256 bytes at distance 1
  ArjMember m;
  m.name = name;
  m.method = 4;
  m.packed = std::move(packed);
  m.original_size = static_cast<uint32_t>(8 + 256 * matches);
  return m;
}

// env -u drops COMSPEC before the given assignments apply, and standard error is merged into the
// returned text.
std::string run_kelinst(const std::string& cwd, const std::string& env, const std::string& args, int* status) {
  return run_output("cd " + cwd + " && env -u COMSPEC " + env + " " + kKelinst + " " + args + " </dev/null 2>&1",
                    status);
}

}  // namespace kel
