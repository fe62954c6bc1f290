/*
 * Opens host files and folders below a root folder without following a link out of it. walk opens
 * the root, then each folder of a relative path from the handle before it, refusing links; below
 * cuts the root off a host path to get that relative path. The handle-returning functions report
 * failure with a closed FolderHandle and errno set. opened_inside and resolves_inside check after
 * the fact, through /proc or realpath, where a path really led.
 */
#include "platform/linux/host_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kel::platform {
namespace {

// With O_NOFOLLOW and O_DIRECTORY, a name that is a link or not a folder fails to open, which ends
// the walk.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool inside(const std::string& path, const std::string& root) {
  // Every absolute path lies inside "/", whose own size would otherwise demand a second slash.
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// Opens root, then each '/'-separated folder of rel (up to end) from the one before.
FolderHandle walk(const std::string& root, const std::string& rel, size_t end) {
  // The root itself is opened without O_NOFOLLOW, so a root that is a link is still followed.
  FolderHandle folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  size_t at = 0;
  // A failed openat leaves the handle closed and its errno in place, so the loop stops there.
  while (folder.open() && at < end) {
    size_t slash = rel.find('/', at);
    // For rel "b/c/d" and end 3, the names taken are "b" and "c", and "d" is never opened.
    if (slash == std::string::npos || slash > end) slash = end;
    std::string name = rel.substr(at, slash - at);
    at = slash + 1;
    // Empty names from doubled slashes are skipped instead of reopening the same folder.
    if (name.empty()) continue;
    folder = FolderHandle(::openat(folder.fd(), name.c_str(), kFolderFlags));
  }
  return folder;
}

// The part of host below root, or false when host is not below it.
bool below(const std::string& root, const std::string& host, std::string& rel) {
  // For root "/a" and host "/a/b/c", skip is 3 and rel becomes "b/c"; for root "/", only the
  // leading slash is skipped.
  size_t skip = root == "/" ? 1 : root.size() + 1;
  if (root != "/" && (host.size() < skip || host.compare(0, root.size(), root) != 0 || host[root.size()] != '/'))
    return false;
  if (root == "/" && (host.empty() || host[0] != '/')) return false;
  rel = host.substr(skip);
  return true;
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FolderHandle& FolderHandle::operator=(FolderHandle&& o) noexcept {
  if (this != &o) {
    // Closes the descriptor this handle held, so each step of walk frees the folder before it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

FolderHandle open_parent_below(const std::string& root, const std::string& host, std::string& last) {
  std::string rel;
  // A trailing slash or nothing after the root leaves no final name to create.
  if (!below(root, host, rel) || rel.empty() || rel.back() == '/') {
    errno = EACCES;
    return FolderHandle();
  }
  size_t slash = rel.rfind('/');
  last = slash == std::string::npos ? rel : rel.substr(slash + 1);
  // For rel "b/c", last is "c" and only "b" is opened; for rel "c", end is 0 and the root itself
  // is returned.
  return walk(root, rel, slash == std::string::npos ? 0 : slash);
}

FolderHandle open_folder_below(const std::string& root, const std::string& host) {
  if (host == root) return walk(root, std::string(), 0);
  std::string rel;
  if (!below(root, host, rel)) {
    errno = EACCES;
    return FolderHandle();
  }
  return walk(root, rel, rel.size());
}

bool opened_inside(int fd, const std::string& root) {
  char link[64];
  // The /proc/self/fd entry is a link naming the path of what the descriptor has open.
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  // On failure or an empty target, the answer is "outside"; a longer target is cut to PATH_MAX - 1
  // bytes.
  if (n <= 0) return false;
  target[n] = '\0';
  return inside(target, root);
}

bool resolves_inside(const std::string& host, const std::string& root) {
  char real[PATH_MAX];
  if (::realpath(host.c_str(), real) == nullptr) return false;
  return inside(real, root);
}

}  // namespace kel::platform
