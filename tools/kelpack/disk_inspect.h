// kelpack list and kelpack test of a floppy disk image (DISK1.IMG), read by
// kelpack itself (no mtools): the files on the disk, and the archives of the
// whole set tested as the installer reads them, volumes from the later disks.
#pragma once

#include <string>

namespace kel::pack {

int list_disk_command(const std::string& image);
// list --json of a disk image: its files, and each archive that begins on it
// as list --json gives an archive (see kelpack(1)).
int list_disk_json_command(const std::string& image);
int test_disk_command(const std::string& image);

}  // namespace kel::pack
