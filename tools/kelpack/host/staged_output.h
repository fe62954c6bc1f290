// Outputs written beside their final names and moved into place only when the
// whole run has succeeded: a failed or interrupted run (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) leaves every existing file as it was and no half-written archive behind.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "archive/write/output_files.h"
#include "platform/linux/host_stdio.h"

namespace kel::pack {

using platform::host_error;

class StagedOutputs : public OutputFiles {
 public:
  StagedOutputs() = default;
  StagedOutputs(const StagedOutputs&) = delete;
  StagedOutputs& operator=(const StagedOutputs&) = delete;
  // Closes and removes every temporary file that was not committed.
  ~StagedOutputs();

  // A temporary file in the folder of final_path, open for writing; null with the
  // reason in error (host path and strerror) when it cannot be made.
  std::FILE* open(const std::string& final_path, std::string& error) override;
  // Closes every file (a failed write or close is an error naming the file) and
  // renames each onto its final name. False with the reason when one fails;
  // the files not yet renamed are then removed.
  bool commit(std::string& error);

 private:
  struct Staged {
    std::string final_path;
    std::string temp_path;
    std::FILE* file;
    int watch_slot;  // where the signal handler finds temp_path, or -1
  };
  std::vector<Staged> staged_;
};

// True when both paths name one existing host file (the same device and inode).
bool same_host_file(const std::string& a, const std::string& b);

}  // namespace kel::pack
