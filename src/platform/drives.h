// Drive letters over host folders: the one place where a DOS path becomes a host path.
#pragma once

#include <cstdint>
#if !KEL_HOST_DOS
#include <optional>
#include <string>
#endif

namespace kel::platform {

constexpr int kDriveCount = 26;  // A: to Z:

// DOS drive numbers as INT 21h uses them in Get Current Directory: 0 = current, 1 = A:.
int dos_get_current_drive();               // 0 = A:
bool dos_select_drive(int drive_index);    // 0 = A:; false when unmapped
// The current directory of a drive (1 = A:, 0 = current), without drive and
// leading backslash, empty for the root, into 64 bytes as DOS gives it (a longer
// one is cut). False: no such drive.
constexpr int kCurrentDirectorySize = 64;
bool dos_get_current_directory(int drive_number, char* directory);

// Sets the current directory of the path's drive (DOS Change Directory).
bool dos_change_directory(const char* dos_path);

#if !KEL_HOST_DOS
// The virtual DOS machine's drive table.

// Sets up the drive table as a DOS machine starts: KEL_DRIVE_<L> maps drive L;
// A: defaults to the folder that holds the installer image (when one is given),
// C: to the working directory. The current drive is the one whose folder holds
// the working directory (C: when several or none do).
void drives_configure_from_environment(const std::string& image_host_path);

// Direct control, for tests and tools.
void drives_reset();  // no drive mapped, current drive C:
void drives_map(char letter, const std::string& host_dir);
bool drive_is_mapped(int drive_index);  // 0 = A:
std::string drive_host_root(int drive_index);

// A DOS path (drive optional, relative or absolute, '\' or '/') resolved.
struct ResolvedPath {
  int drive = 0;          // 0 = A:
  std::string dos;        // canonical DOS form, "C:\DIR\FILE"
  std::string host;       // host path, found case-insensitively where it exists
  bool exists = false;    // the host path names an existing file or folder
};
std::optional<ResolvedPath> resolve_dos_path(const char* dos_path);

// The DOS form of a host file on whichever mapped drive holds it (A: first when it
// was mapped to the image's folder), upper-cased as DOS gives it.
std::optional<std::string> dos_path_for_host_file(const std::string& host_path);

// The layer remembers what host folders hold. Its own changes tell it so; after a
// child program ran, everything is looked at afresh.
void note_host_entry(const std::string& host_path, bool folder, bool added);
void forget_host_folders();
// A found folder's date as first read: DOS keeps a folder's date from its making,
// whatever is added to it later. Keyed by the canonical DOS form.
std::optional<int64_t> known_folder_time(const std::string& dos);
void remember_folder_time(const std::string& dos, int64_t mtime);
#endif  // !KEL_HOST_DOS

}  // namespace kel::platform
