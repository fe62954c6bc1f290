#include "platform/drives.h"

#include <dirent.h>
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

// What a host folder holds, by upper-cased name: looked up without regard to case.
// A listing stays valid while the folder's times and size stay as they were; the
// layer's own changes update it in place. A folder that the layer itself is filling
// (an extraction makes thousands of files) is looked at again only when the last
// look is a moment old; any other folder is looked at every time.
constexpr long kTrustMilliseconds = 100;
struct Listing {
  struct timespec mtime {};
  struct timespec ctime {};
  off_t size = 0;
  ino_t inode = 0;
  bool times_known = false;  // false after the layer's own changes
  long checked_at = 0;       // monotonic milliseconds of the last look
  std::unordered_map<std::string, std::pair<std::string, bool>> entries;  // upper -> (host name, is folder)
};
std::unordered_map<std::string, Listing> g_listings;
// Folders already found: DOS form ("C:\KEL\GAME") to host path, and the folder's
// modification time once somebody asked for it.
struct KnownFolder {
  std::string host;
  bool timed = false;
  int64_t mtime = 0;
  long checked_at = 0;  // when the folder was last seen to be there
};
std::unordered_map<std::string, KnownFolder> g_folders;

long now_milliseconds() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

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

void remember_times(const struct stat& st, Listing& l, long now) {
  l.mtime = st.st_mtim;
  l.ctime = st.st_ctim;
  l.size = st.st_size;
  l.inode = st.st_ino;
  l.times_known = true;
  l.checked_at = now;
}

Listing* listing_of(const std::string& dir) {
  long now = now_milliseconds();
  auto it = g_listings.find(dir);
  if (it != g_listings.end() && !it->second.times_known && now - it->second.checked_at < kTrustMilliseconds)
    return &it->second;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (it != g_listings.end()) g_listings.erase(it);
    return nullptr;
  }
  if (it != g_listings.end() && it->second.times_known && same_times(st, it->second)) {
    it->second.checked_at = now;
    return &it->second;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return nullptr;
  Listing fresh;
  remember_times(st, fresh, now);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool folder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat es;
      folder = ::stat(join_host(dir, name).c_str(), &es) == 0 && S_ISDIR(es.st_mode);
    }
    // Two names that differ only in case are one DOS name; an exact upper-case one wins.
    std::string u = upper_of(name);
    auto found = fresh.entries.find(u);
    if (found == fresh.entries.end() || name == u) fresh.entries[u] = {name, folder};
  }
  ::closedir(d);
  return &(g_listings[dir] = std::move(fresh));
}

// Finds a host entry in dir whose name equals component without regard to case.
std::optional<std::pair<std::string, bool>> find_host_entry(const std::string& dir, const std::string& component) {
  Listing* l = listing_of(dir);
  if (l == nullptr) return std::nullopt;
  auto it = l->entries.find(upper_of(component));
  if (it == l->entries.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<int64_t> known_folder_time(const std::string& dos) {
  auto it = g_folders.find(dos);
  if (it == g_folders.end() || !it->second.timed) return std::nullopt;
  long now = now_milliseconds();
  if (now - it->second.checked_at >= kTrustMilliseconds) {
    // Seen a while ago: is it still there?
    struct stat st;
    if (::stat(it->second.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      forget_host_folders();
      return std::nullopt;
    }
    it->second.checked_at = now;
  }
  return it->second.mtime;
}

void remember_folder_time(const std::string& dos, int64_t mtime) {
  auto it = g_folders.find(dos);
  if (it == g_folders.end()) return;
  it->second.timed = true;
  it->second.mtime = mtime;
  it->second.checked_at = now_milliseconds();
}

void forget_host_folders() {
  g_listings.clear();
  g_folders.clear();
}

void note_host_entry(const std::string& host_path, bool folder, bool added) {
  auto slash = host_path.rfind('/');
  if (slash == std::string::npos) return;
  std::string dir = slash == 0 ? "/" : host_path.substr(0, slash);
  std::string name = host_path.substr(slash + 1);
  auto it = g_listings.find(dir);
  if (it == g_listings.end()) return;
  if (added) it->second.entries[upper_of(name)] = {name, folder};
  else it->second.entries.erase(upper_of(name));
  // The folder's times moved with the change; the next look reads it afresh.
  it->second.times_known = false;
  if (!added) {
    // A removed folder takes what was known below it along.
    g_folders.clear();
  }
}

void drives_reset() {
  forget_host_folders();
  for (auto& d : g_drives) d = Drive{};
  g_current_drive = 2;
}

void drives_map(char letter, const std::string& host_dir) {
  forget_host_folders();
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
  out.dos = std::string(1, static_cast<char>('A' + drive)) + ":";
  std::string host = d.host_root;
  bool exists = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string upper = upper_of(parts[i]);
    out.dos += "\\" + upper;
    if (exists) {
      // A folder found before is taken as it was; whoever uses the path finds out
      // when it has gone meanwhile.
      auto known = g_folders.find(out.dos);
      if (known != g_folders.end()) {
        host = known->second.host;
        continue;
      }
      if (auto found = find_host_entry(host, parts[i])) {
        host = join_host(host, found->first);
        if (found->second) g_folders[out.dos].host = host;
        continue;
      }
      exists = false;
    }
    // New names are created as composed: upper case.
    host = join_host(host, upper);
  }
  if (parts.empty()) out.dos += "\\";
  out.host = host;
  out.exists = exists;
  return out;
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
  if (::stat(r->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // current_dir: canonical DOS form without "X:\".
  g_drives[r->drive].current_dir = r->dos.size() > 3 ? r->dos.substr(3) : std::string();
  return true;
}

}  // namespace kel::platform
