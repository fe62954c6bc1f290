/*
 * Holds the BPB figures of the four floppy formats and maps the names users type onto them, so
 * "1.44m", "1440K" and "1440" all find the same entry.
 */
#include "fat12_format.h"

#include <cctype>

namespace kel::disk {

const DiskFormat kDiskFormats[4] = {
    {"360K", 720, 2, 112, 0xFD, 2, 9, 2},
    {"720K", 1440, 2, 112, 0xF9, 3, 9, 2},
    {"1.2M", 2400, 1, 224, 0xF9, 7, 15, 2},
    {"1.44M", 2880, 1, 224, 0xF0, 9, 18, 2},
};

const DiskFormat* disk_format_named(const std::string& name) {
  std::string n;
  // Upper-cased once here, so each alias below is written in upper case only.
  for (char c : name) n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  static const struct {
    const char* alias;
    int format;
  } kNames[] = {{"360K", 0}, {"360", 0}, {"720K", 1}, {"720", 1}, {"1.2M", 2}, {"1200K", 2}, {"1200", 2},
                {"1.44M", 3}, {"1440K", 3}, {"1440", 3}};
  for (const auto& a : kNames)
    if (n == a.alias) return &kDiskFormats[a.format];
  return nullptr;
}

}  // namespace kel::disk
