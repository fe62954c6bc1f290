#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "format/dos_name.h"
#include "format/dos_time.h"
#include "platform/drives.h"
#include "platform/linux/signals.h"

namespace kel::platform {
namespace {

constexpr int kFirstHandle = 5;  // 0 to 4 are DOS's standard devices
constexpr int kHandleCount = 20;
std::array<int, kHandleCount> g_host_fd = [] {
  std::array<int, kHandleCount> a{};
  a.fill(-1);
  return a;
}();

// Read-only handles read ahead in large pieces, as a disk cache under DOS would:
// the caller sees the same bytes and positions, with far fewer host calls.
constexpr size_t kReadAhead = 256 * 1024;
struct ReadCache {
  std::vector<uint8_t> data;
  size_t pos = 0;  // next byte to hand out
  size_t len = 0;  // bytes held
  long long host_pos = 0;  // the host file's position: just behind the bytes held
};
std::array<std::unique_ptr<ReadCache>, kHandleCount> g_cache;

ReadCache* cache_of(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kHandleCount) return nullptr;
  return g_cache[slot].get();
}

int host_fd(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kHandleCount) return -1;
  return g_host_fd[slot];
}

int new_handle(int fd) {
  for (int slot = 0; slot < kHandleCount; ++slot) {
    if (g_host_fd[slot] == -1) {
      g_host_fd[slot] = fd;
      return slot + kFirstHandle;
    }
  }
  ::close(fd);
  return -1;  // too many open files
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

void dos_stamp_of(time_t t, uint16_t& date, uint16_t& time_word) {
  uint32_t stamp = dos_stamp_from_unix(static_cast<int64_t>(t));
  date = static_cast<uint16_t>(stamp >> 16);
  time_word = static_cast<uint16_t>(stamp & 0xFFFF);
}

// Expands one field of an 8.3 name into the FCB form ('*' fills with '?').
std::string fcb_field(const std::string& text, size_t width) {
  std::string out;
  for (char c : text) {
    if (out.size() >= width) break;
    if (c == '*') {
      while (out.size() < width) out.push_back('?');
      break;
    }
    out.push_back(ascii_upper(c));
  }
  while (out.size() < width) out.push_back(' ');
  return out;
}

std::string fcb_form(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return fcb_field(name, 8) + fcb_field("", 3);
  return fcb_field(name.substr(0, dot), 8) + fcb_field(name.substr(dot + 1), 3);
}

void fill_from_stat(FindRecord& r, const struct stat& st, const std::string& name);

bool fill_record(FindRecord& r) {
  while (r.next < r.pending_paths.size()) {
    const std::string& path = r.pending_paths[r.next];
    const std::string& name = r.pending_names[r.next];
    ++r.next;
    auto resolved = resolve_dos_path(path.c_str());
    struct stat st;
    if (!resolved || !resolved->exists || host_stat(*resolved, st) != 0) continue;
    if (S_ISDIR(st.st_mode) ? !r.want_dirs : !S_ISREG(st.st_mode)) continue;
    fill_from_stat(r, st, name);
    return true;
  }
  return false;
}

void fill_from_stat(FindRecord& r, const struct stat& st, const std::string& name) {
    r.attribute = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) r.attribute |= kAttrReadOnly;
    dos_stamp_of(st.st_mtime, r.date, r.time);
    r.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
}

}  // namespace

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
  std::string p = fcb_form(pattern), f = fcb_form(name);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != f[i]) return false;
  return true;
}

uint32_t dos_stamp_from_unix(int64_t seconds) {
  // The zone's offset at that moment (summer time included) gives the local time.
  time_t t = static_cast<time_t>(seconds);
  struct tm lt{};
  localtime_r(&t, &lt);
  return kel::dos_stamp_from_unix(seconds, static_cast<int32_t>(lt.tm_gmtoff));
}

namespace {

// Only plain files are opened as files (a pipe or a device would block or never
// end), and a file without write bits is read-only to DOS, whoever runs this:
// it is not written, as DOS refuses it.
int checked_file(int fd, bool writing, off_t* size = nullptr) {
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (writing && (st.st_mode & 0222) == 0)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  if (size != nullptr) *size = st.st_size;
  return fd;
}

}  // namespace

int dos_open(const char* path, OpenAccess access) {
  auto r = resolve_dos_path(path);
  if (!r || !r->exists) return -1;
  int flags = access == OpenAccess::read ? O_RDONLY : access == OpenAccess::write ? O_WRONLY : O_RDWR;
  int fd = checked_file(host_open(*r, flags), access != OpenAccess::read);
  if (fd < 0) return -1;
  int handle = new_handle(fd);
  if (handle >= 0 && access == OpenAccess::read) g_cache[handle - kFirstHandle] = std::make_unique<ReadCache>();
  return handle;
}

int dos_create(const char* path) {
  auto r = resolve_dos_path(path);
  // DOS would open the device itself (the console, the printer): the installer
  // never writes to one, and no host file of that name is made.
  if (!r || r->device) return -1;
  // Created and made the output file while the ending signals wait.
  EndingSignalsHeld held;
  // Truncated only once it is known to be a writable plain file (one that
  // appeared since the look-up too).
  off_t size = 0;
  int fd = checked_file(host_open(*r, O_RDWR | O_CREAT), true, &size);
  if (fd < 0) return -1;
  if (size != 0 && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  int handle = new_handle(fd);
  if (handle >= 0) output_file_opened(handle, r->host.c_str());
  return handle;
}

int dos_close(int handle) {
  int fd = host_fd(handle);
  if (fd < 0) return -1;
  g_host_fd[handle - kFirstHandle] = -1;
  g_cache[handle - kFirstHandle].reset();
  output_file_closed(handle);
  return ::close(fd) == 0 ? 0 : -1;
}

void dos_close_all() {
  for (int slot = 0; slot < kHandleCount; ++slot)
    if (g_host_fd[slot] != -1) dos_close(slot + kFirstHandle);
}

namespace {

// Reads count bytes (fewer only at the file's end), at the file position or, with
// an offset, there; -1 when nothing could be read.
long host_read(int fd, void* buffer, unsigned long count, long long offset = -1) {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = offset < 0 ? ::read(fd, out + done, count - done)
                           : ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

}  // namespace

long dos_read(int handle, void* buffer, unsigned long count) {
  int fd = host_fd(handle);
  if (fd < 0) return -1;
  if (ReadCache* c = cache_of(handle)) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
      if (c->pos == c->len) {
        if (count - done >= kReadAhead) {
          long n = host_read(fd, out + done, count - done);
          if (n < 0) {
            c->host_pos = ::lseek(fd, 0, SEEK_CUR);
            return done > 0 ? static_cast<long>(done) : -1;
          }
          c->host_pos += n;
          return static_cast<long>(done + static_cast<size_t>(n));
        }
        if (c->data.empty()) c->data.resize(kReadAhead);
        long n = host_read(fd, c->data.data(), kReadAhead);
        if (n < 0) {
          c->host_pos = ::lseek(fd, 0, SEEK_CUR);
          return done > 0 ? static_cast<long>(done) : -1;
        }
        c->host_pos += n;
        c->pos = 0;
        c->len = static_cast<size_t>(n);
        if (n == 0) break;
      }
      size_t take = std::min(count - done, c->len - c->pos);
      std::memcpy(out + done, c->data.data() + c->pos, take);
      c->pos += take;
      done += take;
    }
    return static_cast<long>(done);
  }
  return host_read(fd, buffer, count);
}

long dos_write(int handle, const void* buffer, unsigned long count) {
  int fd = host_fd(handle);
  if (fd < 0) return -1;
  if (count == 0) {
    // DOS truncates the file at the current position on a write of zero bytes.
    off_t pos = ::lseek(fd, 0, SEEK_CUR);
    if (pos >= 0 && ::ftruncate(fd, pos) != 0) return -1;
    return 0;
  }
  size_t done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = ::write(fd, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

long long dos_seek(int handle, long long offset, SeekOrigin origin) {
  int fd = host_fd(handle);
  if (fd < 0) return -1;
  if (ReadCache* c = cache_of(handle)) {
    // The host position stands behind the cached bytes not yet handed out.
    long long held = static_cast<long long>(c->len - c->pos);
    if (origin == SeekOrigin::current) {
      // A move within the cached bytes (or a question for the position) stays in
      // the cache.
      long long target = static_cast<long long>(c->pos) + offset;
      if (target >= 0 && target <= static_cast<long long>(c->len)) {
        c->pos = static_cast<size_t>(target);
        return c->host_pos - static_cast<long long>(c->len - c->pos);
      }
      offset -= held;
    } else if (origin == SeekOrigin::start) {
      long long first = c->host_pos - static_cast<long long>(c->len);
      if (offset >= first && offset <= c->host_pos) {
        c->pos = static_cast<size_t>(offset - first);
        return offset;
      }
    }
    c->pos = c->len = 0;
  }
  int whence = origin == SeekOrigin::start ? SEEK_SET : origin == SeekOrigin::current ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (ReadCache* c = cache_of(handle)) c->host_pos = pos < 0 ? ::lseek(fd, 0, SEEK_CUR) : pos;
  return pos < 0 ? -1 : static_cast<long long>(pos);
}

int dos_delete(const char* path) {
  auto r = resolve_dos_path(path);
  if (!r || !r->exists) return -1;
  return host_remove_file(*r) == 0 ? 0 : -1;
}

void dos_unfinished_split(const char* path) {
  std::optional<ResolvedPath> r;
  if (path[0] != '\0') r = resolve_dos_path(path);
  split_file_pending(r && r->exists ? r->host.c_str() : nullptr);
}

int dos_make_directory(const char* path) {
  auto r = resolve_dos_path(path);
  if (!r || r->device) return -1;  // DOS: access denied
  if (r->exists) {
    // A folder already there is made; a file of that name is not.
    struct stat st;
    return host_stat(*r, st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
  }
  return host_make_folder(*r) == 0 ? 0 : -1;
}

int dos_set_file_time(int handle, uint16_t dos_date, uint16_t dos_time) {
  int fd = host_fd(handle);
  if (fd < 0) return -1;
  DosDateTime stamp = dos_stamp_unpack((static_cast<uint32_t>(dos_date) << 16) | dos_time);
  struct tm lt{};
  lt.tm_year = stamp.year - 1900;
  lt.tm_mon = stamp.month - 1;
  lt.tm_mday = stamp.day;
  lt.tm_hour = stamp.hour;
  lt.tm_min = stamp.minute;
  lt.tm_sec = stamp.second;
  lt.tm_isdst = -1;
  time_t t = mktime(&lt);
  if (t == static_cast<time_t>(-1)) return -1;
  struct timespec times[2];
  times[0].tv_sec = t;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::futimens(fd, times) == 0 ? 0 : -1;
}

int dos_set_attributes(const char* path, uint16_t attributes) {
  auto r = resolve_dos_path(path);
  if (!r || !r->exists) return -1;
  struct stat st;
  if (host_stat(*r, st) != 0) return -1;
  mode_t mode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly) mode &= ~static_cast<mode_t>(0222);
  else mode |= S_IWUSR;
  if (mode == (st.st_mode & 07777)) return 0;
  return host_set_mode(*r, mode) == 0 ? 0 : -1;
}

DiskFree dos_get_free_space(int drive_number) {
  DiskFree out;
  int index = drive_number == 0 ? dos_get_current_drive() : drive_number - 1;
  if (!drive_is_mapped(index)) return out;
  struct statvfs vfs;
  if (::statvfs(drive_host_root(index).c_str(), &vfs) != 0) return out;
  unsigned long long free_bytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  unsigned long long total_bytes = static_cast<unsigned long long>(vfs.f_blocks) * vfs.f_frsize;
  // The smallest cluster that keeps the count in 16 bits; at most 64 KiB clusters,
  // so clusters x sectors x bytes never passes 32 bits.
  out.bytes_per_sector = 512;
  out.sectors_per_cluster = 1;
  while (free_bytes / (512ull * out.sectors_per_cluster) > 0xFFFF && out.sectors_per_cluster < 128)
    out.sectors_per_cluster = static_cast<uint16_t>(out.sectors_per_cluster * 2);
  unsigned long long cluster = 512ull * out.sectors_per_cluster;
  out.available_clusters = static_cast<uint16_t>(std::min<unsigned long long>(free_bytes / cluster, 0xFFFF));
  out.total_clusters = static_cast<uint16_t>(std::min<unsigned long long>(total_bytes / cluster, 0xFFFF));
  return out;
}

int dos_find_first(const char* pattern, uint8_t attributes, FindRecord& record) {
  record.pending_paths.clear();
  record.pending_names.clear();
  record.next = 0;
  if (pattern == nullptr) return -1;
  std::string text(pattern);
  auto cut = text.find_last_of("\\/:");
  std::string dir_part = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
  std::string name_part = cut == std::string::npos ? text : text.substr(cut + 1);
  if (name_part.empty()) return -1;
  bool wild = name_part.find_first_of("*?") != std::string::npos;
  bool want_dirs = (attributes & kAttrDirectory) != 0;

  if (!wild) {
    auto r = resolve_dos_path(pattern);
    std::string upper;
    for (char c : name_part) upper.push_back(ascii_upper(c));
    if (r && r->device) {
      // DOS finds a device in every folder (so a folder of that name is never
      // made, and nothing below it can be).
      record.attribute = 0x40;  // DOS's mark of a device
      record.date = record.time = 0;
      record.size = 0;
      std::memset(record.name, 0, sizeof record.name);
      std::memcpy(record.name, upper.data(), std::min(upper.size(), sizeof record.name - 1));
      return 0;
    }
    if (!r || !r->exists) return -1;
    struct stat st;
    if (host_stat(*r, st) != 0) return -1;
    if (S_ISDIR(st.st_mode) && !want_dirs) return -1;
    fill_from_stat(record, st, upper);
    return 0;
  }

  std::string dir_query = dir_part.empty() ? std::string(".") : dir_part;
  auto dir = resolve_dos_path(dir_query.c_str());
  struct stat dir_st;
  if (!dir || !dir->exists || host_stat(*dir, dir_st) != 0 || !S_ISDIR(dir_st.st_mode)) return -1;
  DIR* d = ::opendir(dir->host.c_str());
  if (d == nullptr) return -1;
  std::string dos_dir = dir->dos.back() == '\\' ? dir->dos : dir->dos + "\\";
  std::vector<std::string> found;  // DOS names, in the host's order
  while (dirent* e = ::readdir(d)) {
    std::string host_name = e->d_name;
    if (!dos_name_fits(host_name.data(), host_name.size())) continue;
    std::string dos_name;
    for (char c : host_name) dos_name.push_back(ascii_upper(c));
    if (!dos_wildcard_match(name_part, dos_name)) continue;
    // Two host names that differ only in case are one DOS name, reported once;
    // its look-up decides which host file it is, as for every other path.
    if (std::find(found.begin(), found.end(), dos_name) == found.end()) found.push_back(dos_name);
  }
  ::closedir(d);
  for (auto& name : found) {
    record.pending_names.push_back(name);
    record.pending_paths.push_back(dos_dir + name);
  }
  record.want_dirs = want_dirs;
  return fill_record(record) ? 0 : -1;
}

int dos_find_next(FindRecord& record) { return fill_record(record) ? 0 : -1; }

SharedReader::~SharedReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool SharedReader::open(const char* dos_path) {
  auto r = resolve_dos_path(dos_path);
  if (!r || !r->exists) return false;
  int fd = host_open(*r, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

long SharedReader::read_at(uint64_t offset, void* buffer, unsigned long count) const {
  if (fd_ < 0) return -1;
  return host_read(fd_, buffer, count, static_cast<long long>(offset));
}

}  // namespace kel::platform
