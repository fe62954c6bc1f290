/*
 * Drives FreeDOS in QEMU for tests and prepares the disk images it boots from. The image helpers
 * use mtools to build floppies and a partitioned hard disk and to copy files in and out, reaching
 * a hard disk's FAT partition through a byte offset. FreeDos forks QEMU with its monitor on a Unix
 * socket; each key, floppy change and screen read then goes through monitor, which waits for the
 * next prompt, so its effect is complete on return. boot must succeed before the other calls.
 * running reaps the process and records its exit status, and wait_for_exit treats status 1, from
 * EXIT.COM at the end of AUTOEXEC.BAT, as a normal end.
 */
#include "freedos_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_support.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

const std::string kFreeDosImage = KEL_SOURCE_DIR "/tests/freedos/data/freedos722.img";

// The hard disk: 16 heads, 63 sectors a track, the partition from the second track.
constexpr int kHeads = 16;
constexpr int kSectors = 63;
// The partition starts one track in, at sector 63, so its byte offset is 63 × 512 = 32256.
constexpr long kPartitionStart = kSectors;  // in sectors
// mtools reads "@@" followed by a byte offset as a filesystem starting at that offset inside the
// image file.
const std::string kHardDiskOffset = "@@" + std::to_string(kPartitionStart * 512);

// The 8 bytes of EXIT.COM: out 0xF4, 0 (QEMU's isa-debug-exit ends QEMU with
// status 1), then int 20h where no such device is.
const std::string kExitProgram("\xBA\xF4\x00\xB0\x00\xEE\xCD\x20", 8);
// RESET.COM: mov ah, 0Dh; int 21h; int 20h. DOS's Disk Reset, for a batch file
// whose disk the test has swapped (FreeDOS in QEMU does not notice by itself).
const std::string kResetProgram("\xB4\x0D\xCD\x21\xCD\x20", 6);

std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

// mtools' image argument: a hard disk image is read through its partition.
std::string image_argument(const std::string& image) {
  std::ifstream in(image, std::ios::binary);
  char mbr[512] = {};
  in.read(mbr, sizeof mbr);
  // A hard disk is recognised by the boot signature, a nonzero type in the first partition entry
  // and a size over 2 MiB; any smaller image is read from byte 0.
  bool partitioned = static_cast<uint8_t>(mbr[510]) == 0x55 && static_cast<uint8_t>(mbr[511]) == 0xAA &&
                     mbr[0x1BE + 4] != 0 && fs::file_size(image) > 2 * 1024 * 1024;
  return shell_quoted(image + (partitioned ? kHardDiskOffset : ""));
}

std::string mtools_path(const std::string& dos_path) {
  std::string p = "::/";
  // "KEL\A.TXT" becomes '::/KEL/A.TXT', the mtools form of a path on the image.
  for (char c : dos_path) p += c == '\\' ? '/' : c;
  return shell_quoted(p);
}

// Output is discarded; only the exit status counts.
bool run_quiet(const std::string& command) { return run_command(command + " >/dev/null 2>&1") == 0; }

void put_files(const std::string& image, const std::vector<DiskFile>& files) {
  std::string arg = image_argument(image);
  for (const DiskFile& f : files) {
    // The folders on the way, each made once (an existing one makes mmd fail: fine).
    std::string folder;
    // For "KEL\SUB\A.TXT" this makes KEL, then KEL\SUB, before the copy.
    for (size_t at = f.dos_path.find('\\'); at != std::string::npos; at = f.dos_path.find('\\', at + 1)) {
      folder = f.dos_path.substr(0, at);
      run_quiet("MTOOLS_NO_VFAT=1 mmd -i " + arg + " " + mtools_path(folder));
    }
    // -o overwrites an existing file without asking. A failed copy is reported on stderr, and the
    // loop goes on to the next file.
    if (!run_quiet("MTOOLS_NO_VFAT=1 mcopy -o -i " + arg + " " + shell_quoted(f.host_path) + " " + mtools_path(f.dos_path)))
      std::fprintf(stderr, "freedos: cannot copy %s onto %s\n", f.host_path.c_str(), image.c_str());
  }
}

std::string with_crlf(const std::vector<std::string>& lines) {
  std::string text;
  // Every line, the last one too, ends with CR LF.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// QEMU's sendkey name of a character; empty when there is none.
std::string key_name(char c) {
  if (c >= 'a' && c <= 'z') return std::string(1, c);
  // sendkey names keys, not characters, so upper-case letters and shifted signs are sent as shift
  // plus the unshifted key.
  if (c >= 'A' && c <= 'Z') return "shift-" + std::string(1, static_cast<char>(c - 'A' + 'a'));
  if (c >= '0' && c <= '9') return std::string(1, c);
  switch (c) {
    case ' ': return "spc";
    case '\\': return "backslash";
    case ':': return "shift-semicolon";
    case ';': return "semicolon";
    case '.': return "dot";
    case ',': return "comma";
    case '-': return "minus";
    case '_': return "shift-minus";
    case '/': return "slash";
    case '=': return "equal";
    case '>': return "shift-dot";
    case '\r': case '\n': return "ret";
    // An empty name makes type stop and return false.
    default: return "";
  }
}

}  // namespace

std::vector<std::string> errorlevel_lines(const std::string& dos_file) {
  std::vector<std::string> lines = {"SET KELST=0"};
  // A line for each band of 16 levels: only the band that holds the level runs
  // its loop, so that at most 16 SETs run (each takes FreeCOM a while).
  for (int first = 0; first <= 255; first += 16) {
    // For status 37, only the band from 32 passes both tests: its loop finds 32 to 37 true and 38
    // to 47 false, so KELST ends at 37. The first band starts at 1, so status 0 runs no loop and
    // KELST stays 0.
    std::string band = "IF ERRORLEVEL " + std::to_string(std::max(first, 1)) + " ";
    // The last band, 240 to 255, gets no upper test.
    if (first + 16 <= 255) band += "IF NOT ERRORLEVEL " + std::to_string(first + 16) + " ";
    band += "FOR %%L IN (";
    for (int level = std::max(first, 1); level < first + 16; ++level)
      band += std::to_string(level) + (level + 1 < first + 16 ? " " : "");
    // FOR's variable is written %%L because these lines run from a batch file.
    lines.push_back(band + ") DO IF ERRORLEVEL %%L SET KELST=%%L");
  }
  lines.push_back("ECHO %KELST%> " + dos_file);
  return lines;
}

void make_freedos_boot_floppy(const std::string& image, const std::vector<std::string>& autoexec_lines,
                              const std::vector<DiskFile>& files) {
  fs::copy_file(kFreeDosImage, image, fs::copy_options::overwrite_existing);
  // The copy of the source image may be read-only, and mtools needs owner write to change it.
  fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  std::string arg = image_argument(image);
  // Room for the test's files: the large programs and the games go.
  run_quiet("mdel -i " + arg + " ::/VIM.EXE ::/NASM.EXE ::/DEBUG.COM ::/FDOS/EDIT.EXE ::/FDOS/XCOPY.EXE");
  run_quiet("mdeltree -i " + arg + " ::/GAMES ::/DEMOS");
  std::string folder = fs::path(image).parent_path().string();
  // The four system files are written beside the image first, then copied in together with the
  // test's files.
  std::string config = folder + "/CONFIG.SYS", autoexec = folder + "/AUTOEXEC.BAT", exit = folder + "/EXIT.COM",
              reset = folder + "/RESET.COM";
  // /P makes the shell permanent, so it runs AUTOEXEC.BAT; /E:1024 sets the environment size,
  // which holds the variables the batch lines set.
  write_file(config, with_crlf({"FILES=20", "BUFFERS=20", "SHELL=A:\\COMMAND.COM A:\\ /E:1024 /P"}));
  std::vector<std::string> lines = {"@ECHO OFF"};
  lines.insert(lines.end(), autoexec_lines.begin(), autoexec_lines.end());
  // EXIT.COM runs last, so QEMU ends right after the test's lines, with the status wait_for_exit
  // expects.
  lines.push_back("A:\\EXIT.COM");
  write_file(autoexec, with_crlf(lines));
  write_file(exit, kExitProgram);
  write_file(reset, kResetProgram);
  std::vector<DiskFile> all = {
      {"CONFIG.SYS", config}, {"AUTOEXEC.BAT", autoexec}, {"EXIT.COM", exit}, {"RESET.COM", reset}};
  // The test's files are copied after the four system files, so with mcopy -o a test file of the
  // same name replaces one of them.
  all.insert(all.end(), files.begin(), files.end());
  put_files(image, all);
}

void make_floppy(const std::string& image, const std::vector<DiskFile>& files, int kilobytes) {
  // Removing the old image first lets mformat -C create a fresh one of the given size. A failure
  // is reported, and the copy is still tried.
  fs::remove(image);
  if (!run_quiet("mformat -C -i " + shell_quoted(image) + " -f " + std::to_string(kilobytes) + " ::"))
    std::fprintf(stderr, "freedos: cannot format %s\n", image.c_str());
  put_files(image, files);
}

void make_hard_disk(const std::string& image, const std::vector<DiskFile>& files, int megabytes) {
  // Only whole cylinders count. For 32 MB: 33554432 / (512 × 16 × 63) = 65 cylinders, 65 × 1008 =
  // 65520 sectors, and 65457 sectors of partition after the first track.
  long cylinders = megabytes * 1024L * 1024L / (512L * kHeads * kSectors);
  long total = cylinders * kHeads * kSectors;
  long partition = total - kPartitionStart;
  // The master boot record: one primary FAT16 partition from head 1 of cylinder 0
  // to the disk's end, its places in CHS (for DOS) and LBA.
  std::string mbr(512, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) mbr[at + i] = static_cast<char>(v >> (8 * i));
  };
  size_t e = 0x1BE;
  mbr[e + 1] = 1, mbr[e + 2] = 1, mbr[e + 3] = 0;  // start: head 1, sector 1, cylinder 0
  mbr[e + 4] = 0x06;                                // FAT16
  long last = cylinders - 1;
  mbr[e + 5] = static_cast<char>(kHeads - 1);
  // The sector byte also carries bits 8 and 9 of the cylinder in its top two bits; shifting right
  // by 2 and masking with 0xC0 puts them there.
  mbr[e + 6] = static_cast<char>(kSectors | ((last >> 2) & 0xC0));
  mbr[e + 7] = static_cast<char>(last & 0xFF);
  // After the CHS fields come the LBA start and the sector count, little-endian.
  put32(e + 8, static_cast<uint32_t>(kPartitionStart));
  put32(e + 12, static_cast<uint32_t>(partition));
  mbr[510] = 0x55, mbr[511] = static_cast<char>(0xAA);
  {
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    // The stream closes at the end of the block, so the MBR is written before resize_file pads the
    // file to the full size.
    out << mbr;
  }
  fs::resize_file(image, static_cast<uintmax_t>(total) * 512);
  // mformat formats only the partition, through the offset. Its size, geometry and 63 hidden
  // sectors match the MBR entry, and -c 4 gives four sectors a cluster.
  if (!run_quiet("mformat -i " + shell_quoted(image + kHardDiskOffset) + " -T " + std::to_string(partition) + " -h " +
                 std::to_string(kHeads) + " -s " + std::to_string(kSectors) + " -H " +
                 std::to_string(kPartitionStart) + " -c 4 -v KELDISK ::"))
    std::fprintf(stderr, "freedos: cannot format %s\n", image.c_str());
  put_files(image, files);
}

std::optional<std::string> disk_read(const std::string& image, const std::string& dos_path) {
  // The file passes through a temporary copy beside the image, removed before and after; mcopy -n
  // overwrites that copy without asking.
  std::string out = fs::path(image).parent_path().string() + "/.disk_read";
  fs::remove(out);
  // nullopt when mcopy fails, for example when the path is not on the image.
  if (!run_quiet("mcopy -n -i " + image_argument(image) + " " + mtools_path(dos_path) + " " + shell_quoted(out)))
    return std::nullopt;
  std::ifstream in(out, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  fs::remove(out);
  return s.str();
}

std::vector<std::string> disk_listing(const std::string& image, const std::string& dos_folder) {
  std::vector<std::string> paths;
  // -/ lists the whole tree below the folder, and -b prints bare paths, one per line.
  std::string listing = run_output("mdir -/ -b -i " + image_argument(image) + " " + mtools_path(dos_folder) +
                                   " 2>/dev/null");
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // "::/KEL/A.TXT" becomes "KEL\A.TXT"; a line without the prefix is kept whole.
    std::string dos = line.substr(line.find("::/") == 0 ? 3 : 0);
    for (char& c : dos)
      if (c == '/') c = '\\';
    paths.push_back(dos);
  }
  return paths;
}

std::vector<std::pair<std::string, std::string>> disk_files(const std::string& image, const std::string& dos_folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& dos : disk_listing(image, dos_folder)) {
    // Files that cannot be read are left out instead of failing the listing.
    if (dos.back() == '\\') continue;  // a folder
    if (auto bytes = disk_read(image, dos)) files.emplace_back(dos, *bytes);
  }
  return files;
}

bool disk_write(const std::string& image, const std::string& dos_path, const std::string& host_path) {
  // Overwrites an existing file on the image; true when mcopy succeeds.
  return run_quiet("mcopy -o -i " + image_argument(image) + " " + shell_quoted(host_path) + " " + mtools_path(dos_path));
}

std::string DosScreen::row(int r) const {
  std::string s;
  for (int c = 0; c < 80; ++c) {
    size_t at = static_cast<size_t>(2 * (r * 80 + c));
    // Cells are character then attribute, 80 to a row; cells past the captured bytes read as
    // spaces.
    s.push_back(at < cells.size() ? cells[at] : ' ');
  }
  return s;
}

std::string DosScreen::text() const {
  std::string t;
  for (int r = 0; r < 25; ++r) {
    std::string s = row(r);
    // The PC's line drawing and other characters past ASCII show as '#'.
    for (char& c : s)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '#';
    // A row of spaces becomes empty: find_last_not_of gives npos, and npos + 1 wraps to 0.
    s.erase(s.find_last_not_of(' ') + 1);
    t += s + "\n";
  }
  return t;
}

// The work folder holds qemu.log and the screen captures.
FreeDos::FreeDos(std::string work) : work_(std::move(work)) { fs::create_directories(work_); }

// The socket is closed first, then QEMU is killed and reaped so no zombie remains, then the socket
// folder is removed; each step runs only for what exists.
FreeDos::~FreeDos() {
  if (monitor_fd_ >= 0) ::close(monitor_fd_);
  if (qemu_ > 0) {
    ::kill(qemu_, SIGKILL);
    ::waitpid(qemu_, nullptr, 0);
  }
  if (!socket_dir_.empty()) fs::remove_all(socket_dir_);
}

bool FreeDos::boot(const Disks& disks) {
  // A socket's path is short: it lives in a folder of its own under /tmp.
  char dir[] = "/tmp/kelqemuXXXXXX";
  // mkdtemp creates the folder and fills in the XXXXXX in place. sun_path holds only about a
  // hundred bytes, which a socket under a deep work folder could exceed.
  if (::mkdtemp(dir) == nullptr) return false;
  socket_dir_ = dir;
  std::string socket = socket_dir_ + "/m";
  // EXIT.COM writes to the isa-debug-exit device at port 0xF4. server,nowait lets QEMU run without
  // waiting for the test to connect, and -boot a boots from the first floppy.
  std::vector<std::string> args = {"qemu-system-i386", "-accel", "tcg", "-m", "16", "-display", "none",
                                   "-nic", "none", "-boot", "a", "-device",
                                   "isa-debug-exit,iobase=0xf4,iosize=0x04",
                                   "-monitor", "unix:" + socket + ",server,nowait",
                                   "-drive", "file=" + disks.boot + ",format=raw,if=floppy,index=0"};
  if (!disks.floppy_b.empty()) {
    args.insert(args.end(), {"-drive", "file=" + disks.floppy_b + ",format=raw,if=floppy,index=1"});
  }
  if (!disks.hard_disk.empty()) {
    args.insert(args.end(), {"-drive", "file=" + disks.hard_disk + ",format=raw,if=ide,index=0"});
  }
  qemu_ = ::fork();
  if (qemu_ == 0) {
    std::string log = work_ + "/qemu.log";
    // If the log cannot be opened, the child keeps its inherited streams.
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (qemu_ < 0) return false;
  // QEMU creates the socket only after it starts, so connecting is retried every 20 ms for up to
  // 30 seconds. It gives up at once if QEMU has already ended.
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < limit) {
    if (!running()) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      monitor_fd_ = fd;
      // With an empty command, monitor only reads the greeting up to the first prompt, so later
      // replies start clean.
      return monitor("");  // the greeting, up to the first prompt
    }
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Sends a command and reads up to the next prompt, so that its effect (a
// screen written to a file, a key queued) is complete on return.
bool FreeDos::monitor(const std::string& command) {
  // Fails before boot has connected.
  if (monitor_fd_ < 0) return false;
  if (!command.empty()) {
    std::string line = command + "\n";
    if (::write(monitor_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
  }
  std::string received;
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limit) {
    pollfd p{monitor_fd_, POLLIN, 0};
    // Each poll waits at most 100 ms, so the 20-second deadline is still checked when nothing
    // arrives.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(monitor_fd_, buffer, sizeof buffer);
    // Zero or an error from read means QEMU closed the socket.
    if (n <= 0) return false;
    received.append(buffer, static_cast<size_t>(n));
    // The echo of the command comes first; the prompt after its output.
    size_t newline = received.find('\n');
    // Until a newline has arrived, no whole line has been read, so a prompt counts only when it
    // comes after the first newline.
    if (newline != std::string::npos && received.find("(qemu) ", newline) != std::string::npos) return true;
  }
  return false;
}

bool FreeDos::key(const std::string& name) {
  // QEMU holds a sent key for 100 ms; the next one waits until it is let go.
  bool sent = monitor("sendkey " + name);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  return sent;
}

bool FreeDos::type(const std::string& text) {
  for (char c : text) {
    std::string name = key_name(c);
    // Stops at the first character without a key name or with a failed send; the keys before it
    // stay sent.
    if (name.empty() || !key(name)) return false;
  }
  return true;
}

bool FreeDos::change_floppy(int drive, const std::string& image, bool read_only) {
  std::string device = "floppy" + std::to_string(drive);
  if (image.empty()) return monitor("eject -f " + device);
  // An empty image ejects the drive, forced even if it is locked. Otherwise the new image goes in
  // as raw, read-only or read-write as asked.
  return monitor("change " + device + " \"" + image + "\" raw " + (read_only ? "read-only" : "read-write"));
}

DosScreen FreeDos::screen() {
  std::string file = work_ + "/screen.bin";
  fs::remove(file);
  // 0xB8000 is the colour text-mode video memory; 4000 bytes hold 80 × 25 cells of two bytes.
  if (monitor("pmemsave 0xb8000 4000 \"" + file + "\"")) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // A short or missing capture keeps the previous screen, so last_ holds the last full capture,
    // if there is one.
    if (s.str().size() == 4000) last_.cells = s.str();
  }
  // Only the first unwanted text seen is recorded, with the screen it appeared on; later screens
  // leave that record alone.
  if (unwanted_.empty()) {
    for (const std::string& text : never_)
      if (last_.contains(text)) unwanted_ = "\"" + text + "\" on the screen:\n" + last_.text();
  }
  return last_;
}

bool FreeDos::wait_for_text(const std::string& text, int seconds) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < limit) {
    if (!running()) return false;
    // Checks every 100 ms; false when QEMU has ended or time runs out.
    if (screen().contains(text)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool FreeDos::wait_until_gone(const std::string& text, int seconds) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < limit) {
    if (!running()) return false;
    // Checks every 100 ms; false when QEMU has ended or time runs out.
    if (!screen().contains(text)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool FreeDos::running() {
  if (qemu_ <= 0) return false;
  int status = 0;
  // WNOHANG makes this a check, not a wait. Once QEMU is reaped, qemu_ is -1, so later calls
  // return false without waiting again; an end by signal gives exit status -1.
  if (::waitpid(qemu_, &status, WNOHANG) == qemu_) {
    qemu_ = -1;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

bool FreeDos::wait_for_exit(int seconds) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (running()) {
    if (std::chrono::steady_clock::now() > limit) {
      // The screen is captured before the kill, so last_ shows where the run stopped.
      screen();
      ::kill(qemu_, SIGKILL);
      ::waitpid(qemu_, nullptr, 0);
      qemu_ = -1;
      return false;
    }
    // The last screen stays readable after the end.
    screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // isa-debug-exit ends QEMU with twice the written value plus one, so EXIT.COM's 0 gives 1. Any
  // other status, such as 127 from a failed exec, counts as failure.
  return exit_status_ == 1;
}

}  // namespace kel
