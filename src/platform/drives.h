// Drive letters over host folders: the one place where a DOS path becomes a host path.
#pragma once

#include <cstdint>
#if !KEL_HOST_DOS
#include <sys/stat.h>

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

// DOS's Disk Reset (INT 21h 0Dh): DOS writes and forgets what it buffered of
// every disk, so the next open reads the disk in the drive now. Called when the
// user answers a prompt to insert a disk: a floppy swapped in a drive that does
// not report the change (PC/XT drives, many emulators) is seen only after it.
// The virtual DOS machine buffers nothing: there it does nothing.
void dos_disk_reset();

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
  bool plain_folder = false;  // a folder below the root, found as such (no link) just now
  bool device = false;    // the last name is a DOS device's (CON, NUL, ...): never a host file
};
std::optional<ResolvedPath> resolve_dos_path(const char* dos_path);

// The DOS form of a host file on whichever mapped drive holds it (A: first when it
// was mapped to the image's folder), upper-cased as DOS gives it.
std::optional<std::string> dos_path_for_host_file(const std::string& host_path);

// Host access to a resolved path, kept inside its drive's folder: nothing is
// created, written, changed or removed through a host link, and a link is
// followed for reading only when it leads to a place inside the drive. The
// layer's memory of what folders hold follows these changes; changes by other
// programs are seen by the folders' times. -1 (errno set) on failure.
//
// Opens with open(2) flags; O_CREAT makes a missing file with mode 0666. A
// non-blocking open: the caller checks what it opened.
int host_open(const ResolvedPath& path, int flags);
int host_make_folder(const ResolvedPath& path);  // a folder already there counts as made
int host_remove_file(const ResolvedPath& path);  // not a folder
// A folder's date is the one it was first seen with, as DOS keeps it from its making.
int host_stat(const ResolvedPath& path, struct stat& st);
int host_set_mode(const ResolvedPath& path, unsigned mode);

#endif  // !KEL_HOST_DOS

}  // namespace kel::platform
