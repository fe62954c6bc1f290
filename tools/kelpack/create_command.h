// kelpack create: packs a folder's tree into an ARJ archive (and volumes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel::pack {

struct CreateOptions {
  int method = 1;
  bool best = false;                    // the slow parse that packs smallest
  std::string script;                   // install script: the main header's comment
  std::vector<std::string> text_globs;  // files of type text
  uint64_t volume_size = 0;             // 0: one archive
  std::string archive;
  std::string directory;
};

int create_command(const CreateOptions& options);

}  // namespace kel::pack
