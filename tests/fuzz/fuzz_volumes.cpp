// Archives of any bytes, split over up to three volumes, installed in directory
// mode below C:\OUT\: the driver, the volume chain, the member names and the
// extraction. Whatever the bytes, nothing is written outside the target (the
// drive's folder holds only OUT afterwards) and the volumes are not touched.
// Input: two little-endian u16 lengths of the first two volumes, then the bytes
// of all three volumes one after the other. The seed "vol" is made so from
// tests/data/archives/vol.arj and vol.a01, "comment" from comment.arj alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/decode_ahead.h"
#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "console/recovery.h"
#include "fuzz_support.h"
#include "platform/drives.h"
#include "platform/files.h"

namespace {

const std::string& drive_c_folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kel-fuzz-c-XXXXXX";
    return std::string(::mkdtemp(tmpl));
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  using namespace kel;
  if (size < 4) return 0;
  size_t first = data[0] | (data[1] << 8), second = data[2] | (data[3] << 8);
  data += 4;
  size -= 4;
  if (first > size) first = size;
  if (second > size - first) second = size - first;
  const char* names[] = {"IN.ARJ", "IN.A01", "IN.A02"};
  size_t lengths[] = {first, second, size - first - second};
  for (int i = 0; i < 3; ++i) {
    if (!kel::fuzzing::write_on_drive_a(names[i], data, lengths[i])) return 0;
    data += lengths[i];
  }
  // Fresh drives: nothing remembered of the folders of the run before.
  platform::drives_reset();
  platform::drives_map('A', kel::fuzzing::drive_a_folder());
  platform::drives_map('C', drive_c_folder());
  g_decode_ahead_threads = 0;
  recover([] { process_archive("A:\\IN.ARJ", 0, "C:\\OUT\\", nullptr); });
  archive_close();
  close_output();
  platform::dos_close_all();
  for (const auto& e : fs::directory_iterator(drive_c_folder()))
    if (e.path().filename() != "OUT") __builtin_trap();
  for (const auto& e : fs::directory_iterator(kel::fuzzing::drive_a_folder())) {
    std::string name = e.path().filename().string();
    if (name != "IN.ARJ" && name != "IN.A01" && name != "IN.A02") __builtin_trap();
  }
  std::error_code ec;
  fs::remove_all(drive_c_folder() + "/OUT", ec);
  return 0;
}
