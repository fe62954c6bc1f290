// The hostile inputs every host must end alike (run on DOSBox, on FreeDOS and
// by the Linux host): the crafted archives of tests/data/crafted (a
// decompression bomb, continuations that do not start where their member
// stopped, an empty second volume), scripts whose directories name DOS devices,
// and an archive cut inside its first member's header.
#pragma once

#include <string>
#include <vector>

namespace kel {

struct CraftedCase {
  const char* name;     // given to -F
  const char* message;  // what the installer says
  const char* below;    // the folder below the target the message names ("": none)
  int status;           // the exit status
};

const std::vector<CraftedCase>& crafted_cases();

// Puts the archives the cases name beside an image in folder (upper-case DOS
// names), with work for the making; returns the archives the image must carry
// (with kelpack image --force: their scripts break the installer's rules);
// none when arj failed.
std::vector<std::string> put_crafted_inputs(const std::string& folder, const std::string& work);

// What the installer shows for the case, installing into the target.
std::string crafted_message(const CraftedCase& k, const std::string& target = "C:\\KEL");

}  // namespace kel
