#include "image_parts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive/driver.h"
#include "archive/input.h"
#include "console/recovery.h"
#include "console/screen.h"
#include "host/host_paths.h"
#include "host/session.h"

namespace kel::pack {
namespace {

// Copies size bytes at offset of the host file image into out, by way of a file
// beside it that is renamed at the end.
bool copy_part(const std::string& image, uint32_t offset, uint32_t size, const std::filesystem::path& out,
               std::string& error) {
  std::ifstream in(image, std::ios::binary);
  std::vector<char> bytes(size);
  if (!in.seekg(offset) || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    error = "the image ends inside it";
    return false;
  }
  std::filesystem::path part = out;
  part += ".part";
  {
    std::ofstream o(part, std::ios::binary | std::ios::trunc);
    if (!o.write(bytes.data(), static_cast<std::streamsize>(size)) || !o.flush()) {
      error = "cannot be written";
      std::error_code ec;
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, out, ec);
  if (ec) {
    error = "cannot be written: " + ec.message();
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace

int extract_image_parts(const std::string& image, const std::string& image_dos, const std::vector<Part>& parts,
                        const std::string& directory) {
  bool sound = true;
  for (const Part& p : parts) {
    if (p.name == "RESOURCE.ARJ") {
      // The catalog as the installer would write it, named as the image names it.
      int result = -1;
      if (recover([&] { result = process_archive(image_dos.c_str(), static_cast<int32_t>(p.offset), "C:\\", nullptr); }) !=
          kRecoveryFinished) {
        archive_close();
        result = -1;
      }
      if (result != 0) {
        std::fprintf(stderr, "kelpack: %s: the message catalog (RESOURCE.ARJ) cannot be extracted\n", image.c_str());
        sound = false;
      }
      continue;
    }
    // The installer's last line (message 9) has no line end of its own.
    if (!g_screen.teletype_at_line_start) write_teletype("\n");
    std::fflush(stdout);
    std::filesystem::path out = std::filesystem::path(directory) / p.name;
    std::string error;
    if (!copy_part(image, p.offset, p.size, out, error)) {
      std::fprintf(stderr, "kelpack: %s: %s: %s\n", image.c_str(), p.name.c_str(), error.c_str());
      sound = false;
      continue;
    }
    std::printf("Program archive %s\n", out.string().c_str());
  }
  return sound ? kExitOk : kExitDamage;
}

}  // namespace kel::pack
