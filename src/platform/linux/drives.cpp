#include "platform/drives.h"

#include "platform/linux/host_walk.h"

#include "format/dos_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kel::platform {
namespace {

struct Drive {
  bool mapped = false;
  std::string host_root;     // absolute host folder, no trailing slash (except "/")
  std::string current_dir;   // DOS form without drive and leading backslash
};

std::array<Drive, kDriveCount> g_drives;
int g_current_drive = 2;  // C:

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }


std::string real_folder(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

std::string join_host(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Splits a DOS path body into components, applying "." and ".." without ever
// leaving the drive's root.
void push_components(std::vector<std::string>& parts, const std::string& text) {
  std::string part;
  auto flush = [&] {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : text) {
    if (c == '\\' || c == '/') flush();
    else part.push_back(c);
  }
  flush();
}

// What the layer knows of host folders: one object, behind the mapping below.
// A folder's listing (by upper-cased name, looked up without regard to case)
// stays valid while the folder's times, size and inode stay as they were; the
// layer's own changes update it in place and take the folder's new times at
// once, so a folder being filled is not read again, while a change by another
// program moves the times and is seen at the next look. Folders found on the
// way to a name are taken as they were until a look below one fails.
struct Listing {
  struct timespec mtime {};
  struct timespec ctime {};
  off_t size = 0;
  ino_t inode = 0;
  struct Entry {
    std::string name;  // as the host has it
    bool folder = false;
    bool link = false;
    bool operator==(const Entry&) const = default;
  };
  std::unordered_map<std::string, Entry> entries;  // by upper-cased name
};

std::string upper_of(const std::string& name) {
  std::string u = name;
  for (char& c : u) c = ascii_upper(c);
  return u;
}

bool same_times(const struct stat& st, const Listing& l) {
  return st.st_mtim.tv_sec == l.mtime.tv_sec && st.st_mtim.tv_nsec == l.mtime.tv_nsec &&
         st.st_ctim.tv_sec == l.ctime.tv_sec && st.st_ctim.tv_nsec == l.ctime.tv_nsec && st.st_size == l.size &&
         st.st_ino == l.inode;
}

void take_times(const struct stat& st, Listing& l) {
  l.mtime = st.st_mtim;
  l.ctime = st.st_ctim;
  l.size = st.st_size;
  l.inode = st.st_ino;
}

std::string parent_of(const std::string& host) {
  auto slash = host.rfind('/');
  return slash == 0 ? std::string("/") : host.substr(0, slash);
}

class FolderCache {
 public:
  // The listing of a host folder, read again when it changed; null when it is no folder.
  Listing* listing(const std::string& dir) {
    auto it = listings_.find(dir);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      if (it != listings_.end()) listings_.erase(it);
      return nullptr;
    }
    if (it != listings_.end() && same_times(st, it->second)) return &it->second;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return nullptr;
    Listing fresh;
    take_times(st, fresh);
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      bool folder = e->d_type == DT_DIR;
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        struct stat es;
        folder = ::stat(join_host(dir, name).c_str(), &es) == 0 && S_ISDIR(es.st_mode);
      }
      // Two names that differ only in case are one DOS name; an exact upper-case
      // one wins, else the first listed (find-first reports the same one).
      std::string u = upper_of(name);
      auto found = fresh.entries.find(u);
      if (found == fresh.entries.end() || name == u) fresh.entries[u] = {name, folder, e->d_type == DT_LNK};
    }
    ::closedir(d);
    if (it != listings_.end()) {
      // Changed behind the layer's back: the dates of folders in it are read afresh.
      for (const auto& [u, entry] : it->second.entries) {
        auto now = fresh.entries.find(u);
        if (now == fresh.entries.end() || !(now->second == entry)) folder_times_.erase(join_host(dir, entry.name));
      }
    }
    return &(listings_[dir] = std::move(fresh));
  }

  // The layer itself added or removed name in dir (dir_fd: the folder, open).
  void changed(const std::string& dir, int dir_fd, const std::string& name, bool folder, bool added) {
    auto it = listings_.find(dir);
    if (it == listings_.end()) return;
    struct stat st;
    if (::fstat(dir_fd, &st) != 0) {
      listings_.erase(it);
      return;
    }
    if (added) it->second.entries[upper_of(name)] = {name, folder, false};
    else it->second.entries.erase(upper_of(name));
    take_times(st, it->second);
    if (!added) folder_times_.erase(join_host(dir, name));
  }

  const Listing* known_listing(const std::string& dir) const {
    auto it = listings_.find(dir);
    return it == listings_.end() ? nullptr : &it->second;
  }

  const std::string* folder(const std::string& dos) const {
    auto it = folders_.find(dos);
    return it == folders_.end() ? nullptr : &it->second;
  }
  void found_folder(const std::string& dos, const std::string& host) { folders_[dos] = host; }
  void forget_found_folders() { folders_.clear(); }

  // DOS keeps a folder's date from its making, whatever is added to it later: the
  // date a folder was first seen with stays its date while it is there.
  time_t folder_time(const std::string& host, time_t now) { return folder_times_.emplace(host, now).first->second; }
  std::optional<time_t> known_folder_time(const std::string& host) const {
    auto it = folder_times_.find(host);
    if (it == folder_times_.end()) return std::nullopt;
    return it->second;
  }

  void clear() {
    listings_.clear();
    folders_.clear();
    folder_times_.clear();
  }

 private:
  std::unordered_map<std::string, Listing> listings_;      // by host folder
  std::unordered_map<std::string, std::string> folders_;   // found folders: DOS form -> host path
  std::unordered_map<std::string, time_t> folder_times_;   // by host folder
};
FolderCache g_cache;

// The folder that creates go to, kept open while creates follow in it (an
// extraction makes thousands of files in few folders).
struct OpenParent {
  std::string dir;
  FolderHandle handle;
  ino_t inode = 0;
};
OpenParent g_parent;

void forget_everything() {
  g_cache.clear();
  g_parent = OpenParent{};
}

}  // namespace

void drives_reset() {
  forget_everything();
  for (auto& d : g_drives) d = Drive{};
  g_current_drive = 2;
}

void drives_map(char letter, const std::string& host_dir) {
  forget_everything();
  int index = ascii_upper(letter) - 'A';
  if (index < 0 || index >= kDriveCount) return;
  Drive& d = g_drives[index];
  d.mapped = true;
  d.host_root = real_folder(host_dir);
  d.current_dir.clear();
}

bool drive_is_mapped(int drive_index) {
  return drive_index >= 0 && drive_index < kDriveCount && g_drives[drive_index].mapped;
}

std::string drive_host_root(int drive_index) {
  return drive_is_mapped(drive_index) ? g_drives[drive_index].host_root : std::string();
}

void drives_configure_from_environment(const std::string& image_host_path) {
  // The local time zone is read once, not at every date conversion.
  if (::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
  drives_reset();
  for (int i = 0; i < kDriveCount; ++i) {
    std::string name = "KEL_DRIVE_";
    name.push_back(static_cast<char>('A' + i));
    if (const char* v = ::getenv(name.c_str()); v != nullptr && *v != '\0') drives_map('A' + i, v);
  }
  if (!g_drives[0].mapped && !image_host_path.empty()) {
    std::string full = real_folder(image_host_path);
    auto slash = full.rfind('/');
    drives_map('A', slash == 0 ? "/" : full.substr(0, slash));
  }
  char cwd[PATH_MAX];
  std::string work = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/");
  if (!g_drives[2].mapped) drives_map('C', work);
  work = real_folder(work);

  // The current drive holds the working directory; C: wins when several do.
  int best = -1;
  std::string best_rest;
  for (int i = 0; i < kDriveCount; ++i) {
    const Drive& d = g_drives[i];
    if (!d.mapped) continue;
    const std::string& root = d.host_root;
    bool inside = work == root || root == "/" ||
                  (work.size() > root.size() && work.compare(0, root.size(), root) == 0 &&
                   work[root.size()] == '/');
    if (!inside) continue;
    if (best == -1 || i == 2) {
      best = i;
      best_rest = work.size() > root.size() ? work.substr(root == "/" ? 1 : root.size() + 1) : "";
    }
  }
  if (best == -1) {
    g_current_drive = 2;
    return;
  }
  g_current_drive = best;
  for (char& c : best_rest) c = (c == '/') ? '\\' : ascii_upper(c);
  g_drives[best].current_dir = best_rest;
}

int dos_get_current_drive() { return g_current_drive; }

bool dos_select_drive(int drive_index) {
  if (!drive_is_mapped(drive_index)) return false;
  g_current_drive = drive_index;
  return true;
}

bool dos_get_current_directory(int drive_number, char* directory) {
  int index = drive_number == 0 ? g_current_drive : drive_number - 1;
  if (!drive_is_mapped(index)) return false;
  const std::string& dir = g_drives[index].current_dir;
  size_t n = std::min(dir.size(), static_cast<size_t>(kCurrentDirectorySize - 1));
  dir.copy(directory, n);
  directory[n] = '\0';
  return true;
}

std::optional<ResolvedPath> resolve_dos_path(const char* dos_path) {
  if (dos_path == nullptr) return std::nullopt;
  std::string text(dos_path);
  int drive = g_current_drive;
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    drive = ascii_upper(text[0]) - 'A';
    text.erase(0, 2);
  }
  if (!drive_is_mapped(drive)) return std::nullopt;
  const Drive& d = g_drives[drive];

  // DOS refuses control characters and wildcards in names.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      return std::nullopt;

  std::vector<std::string> parts;
  if (text.empty() || (text[0] != '\\' && text[0] != '/')) push_components(parts, d.current_dir);
  push_components(parts, text);

  ResolvedPath out;
  out.drive = drive;
  // Folders found before are taken as they were on the way; the folder that holds
  // the last name is always looked at (its times tell whether it changed). When
  // a folder taken from memory has gone, the path is resolved afresh.
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.dos = std::string(1, static_cast<char>('A' + drive)) + ":";
    std::string host = d.host_root;
    bool exists = true, remembered = false, stale = false, folder = parts.empty();
    for (size_t i = 0; i < parts.size(); ++i) {
      std::string upper = upper_of(parts[i]);
      out.dos += "\\" + upper;
      // A DOS device's name is the device in every folder that exists, whatever
      // the host holds: no folder lies below it, and no file of that name is
      // made. In a folder that does not exist it is not found either (DOS's own
      // test for a folder is "IF EXIST folder\NUL").
      if (is_dos_device_name(upper.data(), upper.size())) {
        if (i + 1 < parts.size() || !exists) return std::nullopt;
        out.device = true;
        exists = false;
        host = join_host(host, upper);
        break;
      }
      if (exists) {
        if (i + 1 < parts.size()) {
          if (const std::string* known = g_cache.folder(out.dos)) {
            host = *known;
            remembered = true;
            continue;
          }
        }
        Listing* l = g_cache.listing(host);
        if (l == nullptr && remembered) {
          stale = true;
          break;
        }
        if (l != nullptr) {
          auto it = l->entries.find(upper);
          if (it != l->entries.end()) {
            host = join_host(host, it->second.name);
            if (it->second.folder) g_cache.found_folder(out.dos, host);
            folder = it->second.folder && !it->second.link;
            continue;
          }
        }
        exists = false;
      }
      // New names are created as composed: upper case.
      host = join_host(host, upper);
    }
    if (stale && attempt == 0) {
      g_cache.forget_found_folders();
      continue;
    }
    if (parts.empty()) out.dos += "\\";
    out.host = host;
    out.exists = exists;
    out.plain_folder = exists && folder && !parts.empty();
    break;
  }
  return out;
}

namespace {

bool write_flags(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// The folder that holds the path's last name, opened without following a link.
FolderHandle* parent_of_path(const ResolvedPath& r, std::string& last, FolderHandle& own) {
  std::string dir = parent_of(r.host);
  if (g_parent.handle.open() && g_parent.dir == dir) {
    // Still the folder it was? The resolution has just looked at its listing.
    const Listing* l = g_cache.known_listing(dir);
    if (l != nullptr && l->inode == g_parent.inode) {
      last = r.host.substr(r.host.rfind('/') + 1);
      return &g_parent.handle;
    }
  }
  own = open_parent_below(g_drives[r.drive].host_root, r.host, last);
  if (!own.open()) return nullptr;
  struct stat st;
  if (::fstat(own.fd(), &st) == 0) {
    g_parent.dir = dir;
    g_parent.inode = st.st_ino;
    g_parent.handle = FolderHandle(::dup(own.fd()));
    if (g_parent.handle.fd() >= 0) ::fcntl(g_parent.handle.fd(), F_SETFD, FD_CLOEXEC);
  }
  return &own;
}

// Opens a link that was met on the way for reading, when it leads to a place inside the drive.
int open_link_inside(const ResolvedPath& r, int flags) {
  int fd = ::open(r.host.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!opened_inside(fd, g_drives[r.drive].host_root)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

}  // namespace

int host_open(const ResolvedPath& r, int flags) {
  std::string last;
  FolderHandle own;
  FolderHandle* parent = parent_of_path(r, last, own);
  bool writing = write_flags(flags);
  if (parent == nullptr) return !writing && (errno == ENOTDIR || errno == ELOOP) ? open_link_inside(r, flags) : -1;
  int fd = ::openat(parent->fd(), last.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (!writing && errno == ELOOP) return open_link_inside(r, flags);
    return -1;
  }
  if ((flags & O_CREAT) && !r.exists) g_cache.changed(parent_of(r.host), parent->fd(), last, false, true);
  return fd;
}

int host_make_folder(const ResolvedPath& r) {
  std::string last;
  FolderHandle own;
  FolderHandle* parent = parent_of_path(r, last, own);
  if (parent == nullptr) return -1;
  if (::mkdirat(parent->fd(), last.c_str(), 0777) != 0) {
    // A folder that appeared meanwhile (another install into the same place) is
    // as good as one made here.
    struct stat st;
    if (errno != EEXIST || ::fstatat(parent->fd(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode))
      return -1;
  }
  g_cache.changed(parent_of(r.host), parent->fd(), last, true, true);
  return 0;
}

int host_remove_file(const ResolvedPath& r) {
  std::string last;
  FolderHandle own;
  FolderHandle* parent = parent_of_path(r, last, own);
  if (parent == nullptr) return -1;
  struct stat st;
  if (::fstatat(parent->fd(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return -1;
  if (::unlinkat(parent->fd(), last.c_str(), 0) != 0) return -1;
  g_cache.changed(parent_of(r.host), parent->fd(), last, false, false);
  return 0;
}

int host_stat(const ResolvedPath& r, struct stat& st) {
  if (r.plain_folder) {
    // A folder that was just found in its parent's listing, not through a link:
    // its date was taken when it was first seen.
    if (auto t = g_cache.known_folder_time(r.host)) {
      st = {};
      st.st_mode = S_IFDIR | 0755;
      st.st_mtime = *t;
      return 0;
    }
  }
  const std::string& root = g_drives[r.drive].host_root;
  if (r.host == root) {
    if (::stat(root.c_str(), &st) != 0) return -1;
  } else {
    std::string last;
    FolderHandle parent = open_parent_below(root, r.host, last);
    if (parent.open()) {
      if (::fstatat(parent.fd(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    } else if (errno != ENOTDIR && errno != ELOOP) {
      return -1;
    }
    if (!parent.open() || S_ISLNK(st.st_mode)) {
      // A link is seen only when it leads to a place inside the drive.
      if (!resolves_inside(r.host, root) || ::stat(r.host.c_str(), &st) != 0) return -1;
    }
  }
  if (S_ISDIR(st.st_mode)) st.st_mtime = g_cache.folder_time(r.host, st.st_mtime);
  return 0;
}

int host_set_mode(const ResolvedPath& r, unsigned mode) {
  std::string last;
  FolderHandle own;
  FolderHandle* parent = parent_of_path(r, last, own);
  if (parent == nullptr) return -1;
  struct stat st;
  if (::fstatat(parent->fd(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) return -1;
  if ((st.st_mode & 07777) == mode) return 0;
  return ::fchmodat(parent->fd(), last.c_str(), static_cast<mode_t>(mode), 0);
}

std::optional<std::string> dos_path_for_host_file(const std::string& host_path) {
  std::string full = real_folder(host_path);
  int best = -1;
  size_t best_len = 0;
  for (int i = 0; i < kDriveCount; ++i) {
    const Drive& d = g_drives[i];
    if (!d.mapped) continue;
    const std::string& root = d.host_root;
    size_t len = root == "/" ? 0 : root.size();
    if (full.size() <= len + 1 || full.compare(0, len, root.substr(0, len)) != 0 || full[len] != '/')
      continue;
    if (best == -1 || len > best_len) {
      best = i;
      best_len = len;
    }
  }
  if (best == -1) return std::nullopt;
  std::string dos = std::string(1, static_cast<char>('A' + best)) + ":";
  for (size_t i = best_len; i < full.size(); ++i) dos.push_back(full[i] == '/' ? '\\' : ascii_upper(full[i]));
  return dos;
}

bool dos_change_directory(const char* dos_path) {
  auto r = resolve_dos_path(dos_path);
  if (!r || !r->exists) return false;
  struct stat st;
  if (host_stat(*r, st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // current_dir: canonical DOS form without "X:\".
  g_drives[r->drive].current_dir = r->dos.size() > 3 ? r->dos.substr(3) : std::string();
  return true;
}

// Host folders are read anew at every access: nothing to forget.
void dos_disk_reset() {}

}  // namespace kel::platform
