// What the installer refuses, or would install wrongly, that a check can know
// ahead of an install: directories and batch names that name DOS devices or
// climb out with "..", a run command too long for a command tail, a size beyond
// 32 bits, and members split across volumes whose parts do not join.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/install_script.h"

namespace kel::pack {

using Problems = std::vector<std::string>;

// The script's values as the installer would use them with the default target
// (its PRGDIR, else C:\KEL\, and its DIR).
void check_script_refusals(const ScriptValues& values, const std::string& target, Problems& problems);

// The parts of split members, member by member through the volumes, as the
// installer joins them: each continuation must follow its first part and start
// where the parts before it ended.
class SplitChain {
 public:
  // A member header read from volume: its flags, extended file position and the
  // bytes its part writes (a stored part its packed size, else its original size).
  void member(const char* volume, const char* name, uint8_t flags, uint32_t extended_position,
              uint32_t part_bytes, Problems& problems);
  // The archive's last volume has been read.
  void end(const char* volume, Problems& problems);

 private:
  bool pending_ = false;    // the last member goes on in the next volume
  std::string name_;        // its stored name
  uint64_t member_end_ = 0; // the bytes of its parts so far
};

}  // namespace kel::pack
