#include "extract_command.h"

#include <cstdio>
#include <filesystem>

#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "console/screen.h"
#include "platform/drives.h"
#include "platform/linux/signals.h"
#include "host/host_read.h"
#include "host/progress_bar.h"
#include "host/session.h"

namespace kel::pack {
namespace {

// The file on drive A: and the folder as drive C:, the folder made when it is
// missing; kExitOk with the file's DOS path in dos.
int map_drives(const std::string& file, const std::string& directory, std::string& dos) {
  std::string error;
  if (!host_file_readable(file, error)) {
    std::fprintf(stderr, "kelpack: %s\n", error.c_str());
    return kExitDamage;
  }
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (!std::filesystem::is_directory(directory)) {
    std::fprintf(stderr, "kelpack: %s: cannot make the folder: %s\n", directory.c_str(),
                 ec ? ec.message().c_str() : "a file of that name is in the way");
    return kExitUsage;
  }
  platform::drives_map('C', directory);
  dos = map_host_file('A', file);
  if (dos.empty()) {
    std::fprintf(stderr, "kelpack: %s: path too long for the installer (79 characters)\n", file.c_str());
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace

int extract_command(const std::string& file, const std::string& directory) {
  start_session();
  // Ctrl-C or kill in the middle removes the member's unfinished file, as it does
  // in the installer, instead of leaving half of it behind.
  platform::install_signal_handlers();
  std::string dos;
  if (int status = map_drives(file, directory, dos); status != kExitOk) return status;
  int result = -1;
  clear_kept_messages();
  std::error_code size_error;
  progress().start(std::filesystem::file_size(file, size_error));
  if (recover([&] { result = process_archive(dos.c_str(), 0, "C:\\", nullptr); }) != kRecoveryFinished) {
    archive_close();
    result = -1;
  }
  progress().finish();
  // The last member's line (message 9) has no line end of its own: standard output
  // ends with one, as every other command's does.
  if (!g_screen.teletype_at_line_start) write_teletype("\n");
  std::fflush(stdout);
  if (result != 0) {
    std::fprintf(stderr, "kelpack: %s: extraction failed\n", file.c_str());
    return kExitDamage;
  }
  // Members refused (message 108) or damaged (message 106) make the extraction a failure.
  return g_crc_errors == 0 && kept_message_count() == 0 ? kExitOk : kExitDamage;
}

}  // namespace kel::pack
