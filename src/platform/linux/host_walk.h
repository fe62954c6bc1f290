// Reaching a host file below a drive's folder without being led out of it by a
// link: each folder on the way is opened from the one before it, and a link is
// never followed where something is created or written.
#pragma once

#include <string>

namespace kel::platform {

// An open host folder (closed with the object).
class FolderHandle {
 public:
  FolderHandle() = default;
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle();
  FolderHandle(FolderHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FolderHandle& operator=(FolderHandle&& o) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Opens the folder that holds host (a path below root, root itself excluded),
// walking from root one folder at a time, none of them a link; last receives the
// final name. Not open (errno set) when a folder on the way is missing or a link.
FolderHandle open_parent_below(const std::string& root, const std::string& host, std::string& last);

// Opens a folder below root (or root itself) for reading its entries, without
// following links.
FolderHandle open_folder_below(const std::string& root, const std::string& host);

// True when the file that fd has open lies inside root (a link that was followed
// to get there stayed inside).
bool opened_inside(int fd, const std::string& root);

// True when the host path, all links followed, lies inside root.
bool resolves_inside(const std::string& host, const std::string& root);

}  // namespace kel::platform
