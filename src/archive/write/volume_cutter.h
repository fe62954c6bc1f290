// Cuts a program's files into volumes of the sizes a caller asks for, one after
// another: the ARJ volume format of kelpack create (each volume begins with the
// main header, a file that does not fit goes on in the next volume from its
// extended file position), but each volume's size chosen as it is begun, so a
// floppy set can give every disk's volume the room that disk has left.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/write/program_files.h"

namespace kel::pack {

class VolumeCutter {
 public:
  VolumeCutter(const ProgramArchive& program, uint32_t dos_time);

  // Every file written (and at least one volume: a program without files is
  // still an archive the installer can find).
  bool finished() const { return started_ && next_file_ == program_.files.size(); }
  // The smallest volume that carries something of the next file: the headers
  // and a few bytes of data.
  uint64_t smallest_volume() const;
  // About how many bytes the rest of the program takes in volumes (for sharing
  // a disk out among programs; the cut itself is exact).
  uint64_t bytes_left() const;
  // The next volume, at most limit bytes; empty when limit is below
  // smallest_volume(). Its main header says whether another follows.
  std::vector<uint8_t> next_volume(uint64_t limit);

 private:
  bool add_next(std::vector<uint8_t>& body, uint64_t room);

  const ProgramArchive& program_;
  uint32_t dos_time_;
  size_t next_file_ = 0;   // the file to be written next
  size_t done_ = 0;        // how much of it earlier volumes hold
  size_t main_header_bytes_;
  bool started_ = false;   // a volume has been cut
};

}  // namespace kel::pack
