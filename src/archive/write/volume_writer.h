// Writing an archive or a volume set: the archive, then .A01, .A02, ... as each
// one fills up. Everything goes straight into the file of the volume being
// written, so memory does not grow with a volume's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "archive/write/arj_writer.h"
#include "archive/write/output_files.h"

namespace kel::pack {

// The installer and arj agree on the names up to .A99; arj goes on with .100,
// while the installer's two digits would start again at .A00 and the set would
// write over its own volumes.
constexpr int kLastVolume = 99;

// The host path of volume number volume (0: the archive itself).
std::string volume_path(const std::string& base, int volume);

class VolumeWriter {
 public:
  // Hears why a call failed: "path: reason" or what the set cannot do.
  using Report = std::function<void(const std::string& reason)>;

  // limit: the most bytes of a volume; 0 for one archive of any size.
  VolumeWriter(OutputFiles& outputs, std::string first_path, const std::string& name, const std::string& comment,
               uint64_t limit, uint32_t now, Report report);

  // Room left for one member header and its data in the current volume.
  uint64_t room() const;
  // No member in the current volume yet.
  bool fresh() const { return members_in_volume_ == 0; }
  // Appends a member header and its data; false when the write fails (the
  // reason is reported).
  bool add(const MemberRecord& record, const std::vector<uint8_t>& packed);
  // The current volume's file, open at its end for a member to be written
  // straight into it; null when it cannot be made (the reason is reported).
  std::FILE* file();
  // A member written into file() directly: bytes long.
  void streamed(uint64_t bytes) {
    written_ += bytes;
    ++members_in_volume_;
  }
  // Ends the current volume as one that another follows. False, with the reason
  // reported, when the write fails or the set would outgrow its names.
  bool next_volume();
  // Ends the current volume (the last one unless continues).
  bool finish(bool continues = false);
  // The host path of the current volume.
  std::string path() const { return volume_path(base_, volume_); }
  // How many files the set has so far: the archive and its volumes.
  int volumes() const { return volume_; }

 private:
  bool failed() const;

  OutputFiles& outputs_;
  Report report_;
  std::string base_;
  std::vector<uint8_t> header_;  // the main header, as every volume begins
  uint64_t limit_;
  std::FILE* file_ = nullptr;  // the current volume, once it is begun
  uint64_t written_ = 0;       // bytes in it so far
  int volume_ = 0;
  int members_in_volume_ = 0;
};

}  // namespace kel::pack
