// DOS file services (INT 21h) over the drive table: handles, directories, dates,
// attributes, free space and directory searches. Every path goes through
// resolve_dos_path, so no DOS path reaches outside its drive's folder.
#pragma once

#include <cstdint>
#if !KEL_HOST_DOS
#include <string>
#include <vector>
#endif

namespace kel::platform {

// Buffers worth one host call when files are copied, and when text members are
// written with CR LF line ends: 64 and 32 KiB on Linux. The DOS engine's one
// data segment affords little: a copy there goes through the archive input
// buffer's 7168 bytes (no buffer of its own), a text member through 1 KB.
#if KEL_HOST_DOS
constexpr unsigned kTransferBufferBytes = 7168;
constexpr unsigned kTextBufferBytes = 1024;
#else
constexpr unsigned kTransferBufferBytes = 65535;
constexpr unsigned kTextBufferBytes = 32768;
#endif

enum class OpenAccess { read, write, read_write };
enum class SeekOrigin { start = 0, current = 1, end = 2 };

// Handles are small non-negative numbers; -1 reports failure, as the C library
// over DOS does.
int dos_open(const char* path, OpenAccess access);
int dos_create(const char* path);  // created or truncated, normal attribute, read and write
int dos_close(int handle);         // 0 or -1
// Bytes transferred, or -1.
long dos_read(int handle, void* buffer, unsigned long count);
long dos_write(int handle, const void* buffer, unsigned long count);
// New position from the file's start, or -1.
long long dos_seek(int handle, long long offset, SeekOrigin origin);
int dos_delete(const char* path);           // 0 or -1
// The file of a member that goes on in the next volume: unfinished while the next
// disk is asked for and its part is written. A host that can be ended from
// outside (by a signal) removes it then, as it removes the file being written.
// Empty: no such file.
void dos_unfinished_split(const char* path);
int dos_make_directory(const char* path);   // 0 or -1
// DOS packed local date and time through a handle; 0 or -1.
int dos_set_file_time(int handle, uint16_t dos_date, uint16_t dos_time);
// DOS attribute bits; read-only (bit 0) clears the write bits, the rest are kept nowhere.
int dos_set_attributes(const char* path, uint16_t attributes);

// Get Disk Free Space (INT 21h 36h), drive number 0 = current, 1 = A:.
struct DiskFree {
  uint16_t available_clusters = 0;
  uint16_t sectors_per_cluster = 0xFFFF;  // 0xFFFF: invalid drive
  uint16_t bytes_per_sector = 0;
  uint16_t total_clusters = 0;
};
DiskFree dos_get_free_space(int drive_number);

// Find first / find next (INT 21h 4Eh, 4Fh). The record carries the fields of the
// DOS find result that callers read, and the search's own state.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

struct FindRecord {
  uint8_t attribute = 0;
  uint16_t time = 0;  // DOS packed
  uint16_t date = 0;
  uint32_t size = 0;
  char name[13] = {};
  // The search's own state, as each host keeps it.
#if KEL_HOST_DOS
  uint8_t dos_search[21] = {};  // DOS's reserved part of the transfer area
#else
  std::vector<std::string> pending_paths;  // DOS paths of the names still to report
  std::vector<std::string> pending_names;
  size_t next = 0;
  bool want_dirs = false;
#endif
};
// 0 when a file was found (the record filled), -1 when none.
int dos_find_first(const char* pattern, uint8_t attributes, FindRecord& record);
int dos_find_next(FindRecord& record);

// The DOS packed local date (high 16 bits) and time (low 16 bits) of a UNIX time.
uint32_t dos_stamp_from_unix(int64_t seconds);

// Closes every open handle (process end, tests).
void dos_close_all();

#if !KEL_HOST_DOS
// The virtual DOS machine's own helpers.

// DOS wildcard match of an 8.3 name against an 8.3 pattern with '*' and '?'.
bool dos_wildcard_match(const std::string& pattern, const std::string& name);

// A file read at any offset from any thread: a second reader of a file that the
// installer reads through a handle (an archive that is decoded ahead). Opened and
// closed on the installer's thread; read_at may run anywhere.
class SharedReader {
 public:
  SharedReader() = default;
  ~SharedReader();
  SharedReader(const SharedReader&) = delete;
  SharedReader& operator=(const SharedReader&) = delete;

  bool open(const char* dos_path);
  // Bytes read (fewer only at the file's end), or -1.
  long read_at(uint64_t offset, void* buffer, unsigned long count) const;
  uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

#endif  // !KEL_HOST_DOS

}  // namespace kel::platform
