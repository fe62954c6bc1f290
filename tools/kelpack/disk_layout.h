// The layout of a floppy set: disk 1 holds SETUP.EXE and the first volume of
// every program (the installer offers the *.ARJ it finds beside itself when it
// starts), and disk N the volume N of every program that is not finished yet, so
// that "Please insert Disk 0N" always asks for the disk that holds what it
// looks for. Each disk's room is shared out among the programs still going on,
// in proportion to what each has left, and every volume is cut to its share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/fat12_format.h"
#include "disk/fat12_writer.h"
#include "host/program_reader.h"

namespace kel::pack {

// The installer's disk prompt shows two digits.
constexpr int kLastDisk = 99;

using DiskContents = std::vector<disk::DiskFile>;

// The files of each disk of the set, disk 1 first. False, with the reason in
// error, when the set cannot be laid out (more than 99 disks, SETUP.EXE and the
// programs' first parts do not fit on one disk).
bool lay_out_disks(const disk::DiskFormat& format, const disk::DiskFile& setup,
                   const std::vector<ProgramArchive>& programs, uint32_t dos_time, std::vector<DiskContents>& disks,
                   std::string& error);

// The name of program's volume on disk number disk: MYAPP.ARJ on disk 1,
// MYAPP.A01 on disk 2, ...
std::string volume_name_on_disk(const std::string& archive_name, int disk);

}  // namespace kel::pack
