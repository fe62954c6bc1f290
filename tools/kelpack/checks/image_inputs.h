// What kelpack image demands of its inputs before it writes anything: each
// archive a sound ARJ archive (not an installer image) whose comment is an
// install script with DIR, no archive given twice, none of them the output, and
// a catalog that holds every message the installer shows.
#pragma once

#include <string>
#include <vector>

namespace kel::pack {

// What kelpack image is given.
struct ImageOptions {
  std::string output;
  std::string code = "ZQ";
  std::string catalog;  // empty: the shipped INST_ENG.RSC
  std::string engine;   // empty: the DOS engine built with kelpack
  std::vector<std::string> archives;  // carried in the payload
  // Archives shipped beside the image (a set of volumes by its first): the
  // installer offers the *.ARJ it finds beside itself, so they are checked as
  // the payload's are but not carried; an image may then carry only the catalog.
  std::vector<std::string> beside;
  std::string command = "image";  // the command that reports what is wrong with them
  bool force = false;  // write even when the archives or the catalog break the installer's rules
};

// Prints each refusal ("kelpack image: FILE: why"); true when there is none.
bool image_inputs_sound(const ImageOptions& options);

}  // namespace kel::pack
