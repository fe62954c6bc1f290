/*
 * Gathers what a user ships into one host folder and records the disk each file came from. A
 * folder is used in place, and all its files count as disk 1. A disk image and its numbered
 * siblings are each opened as FAT12, and every root file that is not a folder is copied into a
 * fresh temporary folder, which the destructor removes. disk_of_ maps each upper-case name to its
 * disk and files_ keeps the order of gathering. Damage to one disk or entry goes to problems_, and
 * gathering goes on; only host failures stop it.
 */
#include "host/shipping_set.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "disk/fat12_reader.h"
#include "format/dos_name.h"
#include "host/host_read.h"
#include "host/staged_output.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

// Only ASCII letters are raised, independent of the locale, to match how DOS compares names.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

bool is_disk_image_file(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  // An image larger than 4 MiB is rejected from its size alone, so a large file is never read into
  // memory.
  if (ec || size > 4u << 20 || !fs::is_regular_file(path, ec)) return false;
  std::vector<uint8_t> bytes;
  std::string error;
  return read_host_file(path, bytes, error) && disk::looks_like_disk_image(bytes);
}

ShippingSet::~ShippingSet() {
  if (own_folder_) {
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(folder_, ec);
  }
}

// For example, prefix "/x/DISK", n = 2 and suffix ".IMG" give "/x/DISK2.IMG". A set of one has the
// whole path as its prefix and an empty suffix.
std::string ShippingSet::disk_path(int n) const { return disk_prefix_ + std::to_string(n) + disk_suffix_; }

int ShippingSet::disk_of(const std::string& name) const {
  auto it = disk_of_.find(upper(name));
  // The name is raised first, so "setup.exe" finds SETUP.EXE.
  return it == disk_of_.end() ? 0 : it->second;
}

bool ShippingSet::make_folder(std::string& error) {
  std::string pattern = (fs::temp_directory_path() / "kelpack-disks-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX inside pattern's own buffer, so afterwards pattern names the
  // folder it created.
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = host_error(pattern, errno);
    return false;
  }
  folder_ = pattern;
  own_folder_ = true;
  return true;
}

bool ShippingSet::gather(const std::string& path, std::string& error) {
  std::error_code ec;
  // A path whose type cannot be checked is treated as a disk image.
  if (fs::is_directory(path, ec)) return gather_folder(path, error);
  return gather_disks(path, error);
}

bool ShippingSet::gather_folder(const std::string& folder, std::string& error) {
  // own_folder_ stays false here, so the destructor leaves the user's folder alone.
  folder_ = folder;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = upper(entry.path().filename().string());
    if (!dos_name_fits(name.data(), name.size())) continue;  // DOS does not see it
    names.push_back(name);
  }
  // If the folder cannot be opened, the loop does not run and the whole gather fails with the host
  // error.
  if (ec) {
    error = host_error(folder, ec.value());
    return false;
  }
  // The host's directory order is its own; a sorted order reads the same twice.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // Names are already upper case and sorted, so two host files that differ only in case meet
    // here. The first one is kept and the second is reported.
    if (disk_of_.count(name) != 0) {
      problems_.push_back(name + ": two files of this name in upper and lower case; DOS sees only one");
      continue;
    }
    disk_of_[name] = 1;
    files_.push_back({name, 1});
  }
  return true;
}

bool ShippingSet::gather_disks(const std::string& given, std::string& error) {
  // DISK1.IMG -> "DISK", 1, ".IMG": the set's disks share the name around the number.
  fs::path p(given);
  std::string stem = p.stem().string();
  // digits ends at the index where the trailing digits begin: "DISK12" gives 4, and "SETUP" gives
  // 5, the stem's full length.
  size_t digits = stem.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1]))) --digits;
  disk_prefix_ = (p.parent_path() / stem.substr(0, digits)).string();
  disk_suffix_ = p.extension().string();
  if (digits == stem.size()) {
    // A single disk image without a number: a set of one.
    disk_prefix_ = given;
    disk_suffix_.clear();
  }
  if (!make_folder(error)) return false;
  // Numbering starts at 1 whichever disk was given, so naming DISK3.IMG still reads DISK1.IMG
  // onward. The first missing number ends the set: DISK1, DISK2 and DISK4 read as two disks.
  for (int n = 1; n <= 99; ++n) {
    std::string path = digits == stem.size() ? given : disk_path(n);
    if (digits == stem.size() && n > 1) break;
    std::error_code ec;
    if (!fs::exists(path, ec)) break;
    std::vector<uint8_t> bytes;
    disk::Fat12Disk disk;
    std::string why;
    // The disk is counted before it is opened, so a damaged disk still counts. disks() is then
    // true even if no file could be read.
    ++disk_count_;
    if (!read_host_file(path, bytes, why) || !disk.open(std::move(bytes), why)) {
      problems_.push_back(path + ": " + why);
      continue;
    }
    for (disk::DiskEntry e : disk.entries()) {
      if (e.folder()) continue;
      e.name = upper(e.name);  // DOS's names; a lower-case entry is the same file to it
      if (!dos_name_fits(e.name.data(), e.name.size())) {
        // Outside input: a name that is no 8.3 name is never made a host path.
        problems_.push_back(path + ": a root folder entry whose name is no DOS name");
        continue;
      }
      // The earliest disk keeps the name, and a copy on a later disk is only reported.
      if (disk_of_.count(e.name) != 0) {
        problems_.push_back(path + ": " + e.name + " lies on disk " + std::to_string(disk_of_[e.name]) +
                            " as well; the installer takes whichever disk is in the drive");
        continue;
      }
      std::vector<uint8_t> data;
      if (!disk.read(e, data, why)) {
        problems_.push_back(path + ": " + why);
        continue;
      }
      // Each file lands under its upper-case DOS name. Duplicates were skipped above, so no file
      // here overwrites another.
      std::ofstream out(fs::path(folder_) / e.name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      // Unlike a damaged disk, a failed host write stops the whole gather.
      if (!out) {
        error = host_error((fs::path(folder_) / e.name).string(), errno);
        return false;
      }
      disk_of_[e.name] = n;
      files_.push_back({e.name, n});
    }
  }
  // This happens only when disk 1, or the single unnumbered image, does not exist, because the
  // counter is raised for every image found.
  if (disk_count_ == 0) {
    error = (digits == stem.size() ? given : disk_path(1)) + ": no such disk image";
    return false;
  }
  return true;
}

}  // namespace kel::pack
