/*
 * Reads a FAT12 floppy image from the host and reports on it in three ways: a text listing, a JSON
 * listing, and a test of the whole shipping set the image begins. Both listings load the image
 * through read_host_file and Fat12Disk::open, then read every non-folder entry, and any file that
 * cannot be read turns the exit status into kExitDamage. The JSON listing also gathers the image's
 * ShippingSet, starts a session, and gives each *.ARJ on the disk a drive A: path so that
 * json_archive_on_disk can describe it. The test gathers the set, prints its problems, and runs
 * test_command on each .ARJ file and installer .EXE from inside the set's folder, counting every
 * failure as a fault.
 */
#include "disk_inspect.h"

#include <cstdio>
#include <filesystem>

#include "disk/fat12_format.h"
#include "disk/fat12_reader.h"
#include "format/dos_time.h"
#include "host/host_read.h"
#include "check_command.h"
#include "inspect.h"
#include "json_listing.h"
#include "checks/install_checks.h"
#include "host/session.h"
#include "host/shipping_set.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

// The first entry of kDiskFormats whose image size and media byte both match names the disk. An
// unknown geometry is described only by its byte count.
std::string format_name(const disk::Fat12Disk& d) {
  for (const disk::DiskFormat& f : disk::kDiskFormats)
    if (f.image_bytes() == d.total_bytes() && f.media == d.media()) return f.name;
  return "FAT12 disk of " + std::to_string(d.total_bytes()) + " bytes";
}

std::string stamp_text(uint32_t stamp) {
  DosDateTime t = dos_stamp_unpack(stamp);
  char text[32];
  // The modulos cap each field at its printed width, which keeps the formatted text well within
  // the 32-byte buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100);
  return text;
}

bool ends_with_arj(const std::string& name) {
  // The test is case-sensitive and needs a name longer than the suffix, so neither ".ARJ" on its
  // own nor "x.arj" counts.
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".ARJ") == 0;
}

// The disk's files as JSON objects; sound becomes false for one that cannot be read.
std::vector<std::string> json_files(const disk::Fat12Disk& d, bool& sound) {
  std::vector<std::string> files;
  for (const disk::DiskEntry& e : d.entries()) {
    std::vector<uint8_t> data;
    std::string why;
    std::string f = "{\"name\": " + json_string(e.name) + ", \"size\": " + std::to_string(e.size) +
                    ", \"date\": \"" + json_date(e.dos_time) + "\", \"folder\": " + (e.folder() ? "true" : "false");
    // Folders are never read. A file whose data cannot be read still gets its object, with the
    // reason in an "error" field, and clears sound, which the caller turns into kExitDamage.
    if (!e.folder() && !d.read(e, data, why)) {
      sound = false;
      f += ", \"error\": " + json_string(why);
    }
    files.push_back(f + "}");
  }
  return files;
}

// Each first volume on the disk (a *.ARJ file), listed with the volumes the
// later disks of its set hold.
std::vector<std::string> json_disk_archives(const std::string& image, const disk::Fat12Disk& d, bool& sound,
                                            std::string& error) {
  std::vector<std::string> archives;
  ShippingSet set;
  // If the set cannot be gathered, no archives are listed, the listing is marked unsound, and the
  // reason stays in error for the caller to add as a top-level field.
  if (!set.gather(image, error)) {
    sound = false;
    return archives;
  }
  // The session is started once, before the first file is mapped to a drive A: path.
  start_session();
  for (const disk::DiskEntry& e : d.entries()) {
    if (e.folder() || !ends_with_arj(e.name)) continue;
    // The archive is reached through the set's host folder, not through the image's bytes, and is
    // given a DOS path on drive A:.
    std::string dos = map_host_file('A', (fs::path(set.folder()) / e.name).string());
    archives.push_back(json_archive_on_disk(dos, e.name, sound));
  }
  return archives;
}

// For the items a and b the result is "[\n    a,\n    b\n  ]". An empty list gives "[]".
std::string json_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    out += i ? ",\n    " : "\n    ";
    out += items[i];
  }
  return out + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

int list_disk_json_command(const std::string& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  disk::Fat12Disk d;
  // Both failures leave their reason in error. A host file that cannot be read and bytes that
  // Fat12Disk refuses both end in kExitDamage.
  if (!read_host_file(image, bytes, error) || !d.open(std::move(bytes), error)) {
    std::fprintf(stderr, "kelpack list: %s\n", error.c_str());
    return kExitDamage;
  }
  bool sound = true;
  char media[8];
  // The media byte is printed as two upper-case hex digits, so 0xF0 gives "F0".
  std::snprintf(media, sizeof media, "%02X", d.media());
  std::string out = "{\"file\": " + json_host(image);
  out += ",\n  \"kind\": \"disk\"";
  out += ",\n  \"format\": " + json_string(format_name(d));
  out += std::string(",\n  \"media\": \"") + media + "\"";
  // A disk with no label gets a JSON null rather than an empty string.
  out += ",\n  \"label\": " + (d.label().empty() ? std::string("null") : json_string(d.label()));
  out += ",\n  \"free\": " + std::to_string(d.free_bytes());
  out += ",\n  \"files\": " + json_list(json_files(d, sound));
  std::string set_error;
  out += ",\n  \"archives\": " + json_list(json_disk_archives(image, d, sound, set_error));
  // The set's error is added only when gathering the set failed.
  if (!set_error.empty()) out += ",\n  \"error\": " + json_host(set_error);
  out += "}\n";
  std::fputs(out.c_str(), stdout);
  // sound is cleared by an unreadable file, by a set that cannot be gathered, or by
  // json_archive_on_disk.
  return sound ? kExitOk : kExitDamage;
}

int list_disk_command(const std::string& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  disk::Fat12Disk d;
  if (!read_host_file(image, bytes, error) || !d.open(std::move(bytes), error)) {
    std::fprintf(stderr, "kelpack list: %s\n", error.c_str());
    return kExitDamage;
  }
  std::printf("Disk image %s: %s, media %02X, label %s\n", image.c_str(), format_name(d).c_str(), d.media(),
              d.label().empty() ? "(none)" : shown_problem(d.label()).c_str());
  uint64_t total = 0;
  int broken = 0;
  for (const disk::DiskEntry& e : d.entries()) {
    std::vector<uint8_t> data;
    std::string why;
    // Folders count as readable without a read. Each file is read in full just to prove that its
    // data can be reached.
    bool readable = e.folder() || d.read(e, data, why);
    if (!readable) ++broken;
    std::printf("  %-12s %10s  %s%s\n", shown_problem(e.name).c_str(),
                e.folder() ? "<DIR>" : std::to_string(e.size).c_str(), stamp_text(e.dos_time).c_str(),
                readable ? "" : ("  (" + shown_problem(why) + ")").c_str());
    // Only file sizes are added to the total, yet the summary's count includes folders. A disk
    // with two files of 100 bytes and one folder prints "3 files, 200 bytes".
    if (!e.folder()) total += e.size;
  }
  std::printf("  %zu file%s, %llu bytes, %u bytes free\n", d.entries().size(), d.entries().size() == 1 ? "" : "s",
              static_cast<unsigned long long>(total), d.free_bytes());
  return broken == 0 ? kExitOk : kExitDamage;
}

int test_disk_command(const std::string& image) {
  ShippingSet set;
  std::string error;
  if (!set.gather(image, error)) {
    std::fprintf(stderr, "kelpack test: %s\n", error.c_str());
    return kExitDamage;
  }
  // Each problem the set reports counts as one fault before any archive is tested.
  int faults = static_cast<int>(set.problems().size());
  for (const std::string& text : set.problems()) std::printf("%s\n", shown_problem(text).c_str());
  int tested = 0;
  for (const ShippedFile& f : set.files()) {
    // An archive begins in a .ARJ file or inside an installer image; its
    // volumes are reached from there.
    bool archive = f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".ARJ") == 0;
    std::string host = (fs::path(set.folder()) / f.name).string();
    std::vector<uint8_t> bytes;
    // An .EXE is tested only when its bytes can be read and pass is_installer_image. Every other
    // file is skipped.
    bool image_file = !archive && f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".EXE") == 0 &&
                      read_host_file(host, bytes, error) && is_installer_image(bytes);
    if (!archive && !image_file) continue;
    ++tested;
    // Run from the set's folder, the reports name the file as it lies on the disk.
    std::error_code ec;
    // The working folder is saved, switched to the set's folder for the test and then restored, so
    // test_command resolves f.name inside the set's folder.
    fs::path back = fs::current_path(ec);
    fs::current_path(set.folder(), ec);
    if (test_command(f.name) != kExitOk) ++faults;
    fs::current_path(back, ec);
  }
  if (tested == 0) std::printf("%s: no archive or installer image on the set's disks\n", image.c_str());
  std::printf("%s: %d disk%s, %d archive%s and image%s tested, %s\n", image.c_str(), set.disk_count(),
              set.disk_count() == 1 ? "" : "s", tested, tested == 1 ? "" : "s", tested == 1 ? "" : "s",
              faults == 0 ? "all sound" : (std::to_string(faults) + " with faults").c_str());
  // A set in which nothing was tested fails even when it has no faults.
  return faults == 0 && tested > 0 ? kExitOk : kExitDamage;
}

}  // namespace kel::pack
