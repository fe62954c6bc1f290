// Drives and current directories of the platform interface, on DOS itself.
#include "platform/dos/dos_services.h"
#include "platform/drives.h"

namespace kel::platform {

int dos_get_current_drive() { return dos::get_current_drive(); }

bool dos_select_drive(int drive_index) {
  if (drive_index < 0 || drive_index >= kDriveCount) return false;
  dos::select_drive(drive_index);
  // Function 0Eh reports no error, so the current drive is read back to learn whether the
  // selection took.
  return dos::get_current_drive() == drive_index;
}

bool dos_get_current_directory(int drive_number, char* directory) {
  char text[kCurrentDirectorySize];
  if (dos::get_current_directory(drive_number, text) != 0) return false;
  // Forcing the last byte to NUL bounds the copy below, so the caller's directory needs
  // kCurrentDirectorySize bytes.
  text[kCurrentDirectorySize - 1] = '\0';
  int i = 0;
  for (; text[i]; ++i) directory[i] = text[i];
  directory[i] = '\0';
  return true;
}

bool dos_change_directory(const char* dos_path) { return dos::change_directory(dos_path) == 0; }

void dos_disk_reset() { dos::disk_reset(); }

}  // namespace kel::platform
