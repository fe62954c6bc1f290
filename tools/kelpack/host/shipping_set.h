// What a user ships, gathered for checking and testing: a floppy set (DISK1.IMG
// and the DISK2.IMG, DISK3.IMG ... beside it) or a folder laid out for shipping
// (SETUP.EXE and the archives and volumes beside it). The files of every disk
// are copied into one temporary folder, so the installer's own reading finds
// each volume where a user who follows the disk prompts puts it, and every
// file remembers the disk it came from.
#pragma once

#include <map>
#include <string>
#include <vector>


namespace kel::pack {

struct ShippedFile {
  std::string name;  // DOS name, upper case
  int disk = 1;      // 1 for every file of a folder
};

class ShippingSet {
 public:
  ShippingSet() = default;
  ShippingSet(const ShippingSet&) = delete;
  ShippingSet& operator=(const ShippingSet&) = delete;
  ~ShippingSet();  // removes the temporary folder

  // Gathers the set that path names: a disk image (the first of its set, or
  // any one of it, is named by the number in its name), or a folder. False,
  // with the reason, when nothing can be read; damage to a single disk or file
  // is a problem in problems() and the rest is gathered.
  bool gather(const std::string& path, std::string& error);

  bool disks() const { return disk_count_ > 0; }
  int disk_count() const { return disk_count_; }
  // The host path of disk number n (1 up), as it was looked for.
  std::string disk_path(int n) const;
  // The host folder that holds every file of the set.
  const std::string& folder() const { return folder_; }
  // The files in the order the installer's directory search finds them on
  // disk 1 (its root folder's order), then those of the later disks.
  const std::vector<ShippedFile>& files() const { return files_; }
  // The disk a file lies on, 0 when it is on none.
  int disk_of(const std::string& name) const;
  std::vector<std::string>& problems() { return problems_; }

 private:
  bool gather_disks(const std::string& first, std::string& error);
  bool gather_folder(const std::string& folder, std::string& error);
  bool make_folder(std::string& error);

  std::string folder_;       // the temporary folder, or the user's folder
  bool own_folder_ = false;  // the temporary one, removed at the end
  std::string disk_prefix_, disk_suffix_;  // DISK + n + .IMG
  int disk_count_ = 0;
  std::vector<ShippedFile> files_;
  std::map<std::string, int> disk_of_;
  std::vector<std::string> problems_;
};

// True when the host file is a FAT12 disk image (by its boot sector and size).
bool is_disk_image_file(const std::string& path);

}  // namespace kel::pack
