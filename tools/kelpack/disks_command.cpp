/*
 * Builds a floppy set. It checks the format and inputs, builds SETUP.EXE, reads each program
 * archive, lays the disks out and renders every FAT12 image in memory. Only after all of these
 * succeed and every target path proves replaceable are the images written through StagedOutputs
 * and committed. A run ends by warning of leftover DISKn.IMG files from a longer earlier set and
 * printing each disk's files and free space.
 */
#include "disks_command.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "archive/write/arj_writer.h"
#include "disk/fat12_reader.h"
#include "disk/fat12_writer.h"
#include "disk_layout.h"
#include "host/host_read.h"
#include "checks/image_inputs.h"
#include "host/session.h"
#include "host/staged_output.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

std::string disk_path(const std::string& folder, int number) {
  // Folder "out" and number 3 give out/DISK3.IMG.
  return (fs::path(folder) / ("DISK" + std::to_string(number) + ".IMG")).string();
}

// An existing file is replaced only when it is a disk image (an earlier run's).
bool replaceable(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing. Only a path with
  // no entry at all is free to take.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  std::vector<uint8_t> bytes;
  std::string error;
  // Apart from a free path, only a regular file that reads and passes looks_like_disk_image may be
  // replaced. Anything else refuses the whole run.
  if (fs::is_regular_file(path, ec) && read_host_file(path, bytes, error) && disk::looks_like_disk_image(bytes))
    return true;
  std::fprintf(stderr, "kelpack disks: %s exists and is no disk image; it is not overwritten\n", path.c_str());
  return false;
}

// The images of the set, each checked to fit before any is written.
bool make_images(const disk::DiskFormat& f, const std::vector<DiskContents>& disks, uint32_t now,
                 std::vector<std::vector<uint8_t>>& images) {
  // The serial comes from the clock, so two runs give images with different serials. Disk i gets
  // serial + i, so the disks of one set differ from each other.
  const uint32_t serial = static_cast<uint32_t>(std::time(nullptr));
  for (size_t i = 0; i < disks.size(); ++i) {
    std::string error;
    std::string label = "DISK" + std::to_string(i + 1);
    images.push_back(disk::fat12_image(f, label, serial + static_cast<uint32_t>(i), now, disks[i], error));
    // An empty image means fat12_image failed. The run stops here, before any file has been
    // written.
    if (images.back().empty()) {
      std::fprintf(stderr, "kelpack disks: disk %zu: %s; nothing written\n", i + 1, error.c_str());
      return false;
    }
  }
  return true;
}

void print_layout(const disk::DiskFormat& f, const std::string& folder, const std::vector<DiskContents>& disks) {
  for (size_t i = 0; i < disks.size(); ++i) {
    std::string names;
    for (const disk::DiskFile& file : disks[i]) names += (names.empty() ? "" : " ") + file.name;
    // Free bytes are the clusters not taken by the disk's files, multiplied by the cluster size.
    uint64_t free = uint64_t{f.clusters() - disk::clusters_for_files(f, disks[i])} * f.cluster_bytes();
    std::printf("%s: %s (%llu bytes free)\n", disk_path(folder, static_cast<int>(i + 1)).c_str(), names.c_str(),
                static_cast<unsigned long long>(free));
  }
}

}  // namespace

int disks_command(const DisksOptions& o) {
  const disk::DiskFormat* format = disk::disk_format_named(o.format);
  if (format == nullptr) {
    std::fprintf(stderr, "kelpack disks: --format %s: the formats are 360K, 720K, 1.2M and 1.44M\n",
                 o.format.c_str());
    return kExitUsage;
  }
  if (o.image.beside.empty()) {
    std::fprintf(stderr, "kelpack disks: needs --format FORMAT and at least one program archive\n");
    return kExitUsage;
  }
  std::error_code ec;
  if (!fs::is_directory(o.folder, ec)) {
    std::fprintf(stderr, "kelpack disks: %s: no such folder\n", o.folder.c_str());
    return kExitDamage;
  }
  ImageOptions image = o.image;
  // The image inputs are checked as for an image written to DISK1.IMG by the disks command.
  image.output = disk_path(o.folder, 1);
  image.command = "disks";
  if (!image_inputs_sound(image)) return kExitDamage;

  // One DOS time stamps SETUP.EXE, every volume and every image of the set.
  const uint32_t now = dos_time_of(static_cast<int64_t>(std::time(nullptr)));
  disk::DiskFile setup{"SETUP.EXE", {}, now};
  std::string error;
  if (!build_installer_image(image, setup.bytes, error)) {
    std::fprintf(stderr, "kelpack disks: %s\n", error.c_str());
    return kExitDamage;
  }
  std::vector<ProgramArchive> programs(image.beside.size());
  for (size_t i = 0; i < programs.size(); ++i) {
    if (!read_program_archive(image.beside[i], programs[i], error)) {
      std::fprintf(stderr, "kelpack disks: %s\n", error.c_str());
      return kExitDamage;
    }
  }
  std::vector<DiskContents> disks;
  if (!lay_out_disks(*format, setup, programs, now, disks, error)) {
    std::fprintf(stderr, "kelpack disks: %s; nothing written\n", error.c_str());
    return kExitDamage;
  }
  std::vector<std::vector<uint8_t>> images;
  if (!make_images(*format, disks, now, images)) return kExitDamage;
  // Every target is checked before any write, so a single refusal leaves all existing files
  // untouched.
  for (size_t i = 0; i < images.size(); ++i)
    if (!replaceable(disk_path(o.folder, static_cast<int>(i + 1)))) return kExitDamage;

  StagedOutputs outputs;
  // The loop runs only while error is empty, so it stops at the first failed open or short write.
  // Nothing is committed unless every write succeeded.
  for (size_t i = 0; i < images.size() && error.empty(); ++i) {
    std::string path = disk_path(o.folder, static_cast<int>(i + 1));
    std::FILE* out = outputs.open(path, error);
    if (out != nullptr && std::fwrite(images[i].data(), 1, images[i].size(), out) != images[i].size())
      error = host_error(path, errno);
  }
  if (!error.empty() || !outputs.commit(error)) {
    std::fprintf(stderr, "kelpack disks: %s\n", error.c_str());
    return kExitDamage;
  }
  // A longer set of an earlier run leaves disks behind that are not this set's.
  for (int n = static_cast<int>(images.size()) + 1; n <= kLastDisk; ++n) {
    std::string path = disk_path(o.folder, n);
    if (!fs::exists(fs::symlink_status(path, ec))) break;
    std::fprintf(stderr, "kelpack disks: warning: %s is left from an older set and is not part of this one\n",
                 path.c_str());
  }
  print_layout(*format, o.folder, disks);
  return kExitOk;
}

}  // namespace kel::pack
