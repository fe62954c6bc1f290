// Runs DOS programs in DOSBox, headless: folders are mounted as drives, a
// batch file runs the commands with their output redirected, records the exit
// status through IF ERRORLEVEL, and DOSBox ends. A watchdog kills DOSBox when
// it has not ended within its limit, so a hanging program fails its test
// instead of stopping the suite.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kel {

struct DosboxRun {
  // (letter, host folder) pairs, mounted in this order; the harness's own
  // files lie on a drive of their own (H:).
  std::vector<std::pair<char, std::string>> drives;
  // (letter, host file) pairs: floppy disk images, mounted after the folders.
  std::vector<std::pair<char, std::string>> floppy_images;
  std::string start_drive = "C:";
  // NAME=VALUE settings of the DOS environment for the command.
  std::vector<std::string> environment;
  // The DOS command line to run; its standard output goes to a file.
  std::string command;
  int watchdog_seconds = 120;
  // The emulated video card: svga_s3 starts in mode 3, hercules in mode 7.
  std::string machine = "svga_s3";
};

struct DosboxResult {
  bool ended = false;  // false: the watchdog had to stop DOSBox
  int status = -1;     // the command's exit status as IF ERRORLEVEL tells it
  std::string output;  // what the command wrote to standard output
};

// The host folder of the harness's H: drive (for files a test build writes).
DosboxResult run_in_dosbox(const DosboxRun& run, const std::string& harness_folder);

}  // namespace kel
