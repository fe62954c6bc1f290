// Writes a floppy disk image as DOS's FORMAT and COPY would leave it: the boot
// sector with its BIOS parameter block, two identical FATs, the root folder
// with the volume label first, and each file in clusters one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/fat12_format.h"

namespace kel::disk {

struct DiskFile {
  std::string name;            // DOS 8.3 name, upper case: "SETUP.EXE"
  std::vector<uint8_t> bytes;
  uint32_t dos_time = 0;       // DOS time low, DOS date high
};

// The root folder's entries a disk holding files takes: theirs and the label's.
inline uint32_t root_entries_for(size_t files) { return static_cast<uint32_t>(files) + 1; }

// The clusters the files take on a disk of the format.
uint32_t clusters_for_files(const DiskFormat& format, const std::vector<DiskFile>& files);

// The whole image; empty, with the reason in error, when the files do not fit
// (clusters or root entries) or a name is no DOS 8.3 name. label: at most 11
// characters, upper case ("DISK1"); serial: the volume serial number.
std::vector<uint8_t> fat12_image(const DiskFormat& format, const std::string& label, uint32_t serial,
                                 uint32_t dos_time, const std::vector<DiskFile>& files, std::string& error);

}  // namespace kel::disk
