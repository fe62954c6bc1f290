// Runs DOS programs on a real DOS kernel: FreeDOS booted from a floppy in QEMU
// (Debian's qemu-system-x86), headless, driven through QEMU's monitor. The
// boot floppy is a copy of tests/freedos/data/freedos722.img whose
// AUTOEXEC.BAT runs the test's commands and then EXIT.COM, which ends QEMU.
// Drive A: is the boot floppy, B: a second floppy (swapped at will), C: a
// partitioned FAT16 hard disk. The test reads the screen (video memory),
// types keys, swaps floppies, waits for a text or for the end, and reads the
// disks back with mtools. Nothing waits a fixed time: every wait polls the
// screen or the process until its limit.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kel {

// A host file put on a disk image under a DOS path ("SETUP.EXE", "SUB\\X.TXT";
// folders are made as needed).
struct DiskFile {
  std::string dos_path;
  std::string host_path;
};

// The boot floppy: the FreeDOS disk with its large programs removed, a
// CONFIG.SYS, and an AUTOEXEC.BAT of these lines (CR LF added) followed by
// the line that ends QEMU. The files are copied onto it as well, and two
// small programs: A:\EXIT.COM ends QEMU, A:\RESET.COM makes DOS forget what it
// buffered of the disks (for a batch file that goes on after the test swapped
// a floppy: FreeDOS in QEMU does not notice the swap by itself).
void make_freedos_boot_floppy(const std::string& image, const std::vector<std::string>& autoexec_lines,
                              const std::vector<DiskFile>& files = {});
// An empty formatted floppy (360, 720, 1200 or 1440 KB) holding the files.
void make_floppy(const std::string& image, const std::vector<DiskFile>& files, int kilobytes = 1440);
// A hard disk of about the size with one FAT16 partition (drive C:), holding the files.
void make_hard_disk(const std::string& image, const std::vector<DiskFile>& files, int megabytes = 16);

// mtools on an image: a floppy as it is, a hard disk image through its partition.
// The bytes of a DOS file (nullopt: no such file).
std::optional<std::string> disk_read(const std::string& image, const std::string& dos_path);
// Every file and folder below the DOS folder ("" for the root), by DOS path; a
// folder's path ends in '\\'.
std::vector<std::string> disk_listing(const std::string& image, const std::string& dos_folder = "");
// Every file below the DOS folder ("" for the root): DOS path -> bytes.
std::vector<std::pair<std::string, std::string>> disk_files(const std::string& image, const std::string& dos_folder = "");
// Copies a host file onto the image (the folder must exist).
bool disk_write(const std::string& image, const std::string& dos_path, const std::string& host_path);

// AUTOEXEC.BAT lines that write the errorlevel the command before them left
// (a number and CR LF) into a DOS file. FreeCOM's ECHO resets the errorlevel,
// and a redirection on an IF line creates its file whatever the condition, so
// the levels set a variable that is written once. Few lines (FreeCOM reads a
// batch file from the disk line by line), and few SETs run.
std::vector<std::string> errorlevel_lines(const std::string& dos_file);

// A text-mode screen as read from video memory: 80 x 25 cells.
struct DosScreen {
  std::string cells;  // 4000 bytes: character, attribute
  std::string row(int r) const;      // the 80 characters of a row
  std::string text() const;          // every row, right-trimmed, '\n' after each
  bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }
};

class FreeDos {
 public:
  struct Disks {
    std::string boot;       // A: (made by make_freedos_boot_floppy)
    std::string floppy_b;   // B: (optional)
    std::string hard_disk;  // C: (optional; made by make_hard_disk)
  };

  // work: a folder for the machine's own files (its monitor socket lives in /tmp).
  explicit FreeDos(std::string work);
  ~FreeDos();  // stops QEMU if it still runs
  FreeDos(const FreeDos&) = delete;
  FreeDos& operator=(const FreeDos&) = delete;

  // Starts QEMU and connects to its monitor; false when it could not start.
  bool boot(const Disks& disks);

  // A key as QEMU's sendkey names it: "ret", "esc", "a", "shift-a", "ctrl-c",
  // "ctrl-pause" (Ctrl-Break), "f10", "down".
  bool key(const std::string& name);
  // Types text: letters, digits, blanks and the usual DOS path punctuation.
  bool type(const std::string& text);
  // Puts another image into floppy drive 0 (A:) or 1 (B:); an empty image ejects.
  bool change_floppy(int drive, const std::string& image, bool read_only = false);

  DosScreen screen();
  // Polls the screen until it shows the text; false after the limit.
  bool wait_for_text(const std::string& text, int seconds = 120);
  // Polls the screen until the text has left it; false after the limit.
  bool wait_until_gone(const std::string& text, int seconds = 120);
  // Polls until QEMU has ended; true when AUTOEXEC.BAT's EXIT.COM ended it
  // (not a crash, not the limit, after which QEMU is stopped).
  bool wait_for_exit(int seconds = 120);
  bool running();

  // Every screen read showed none of these texts (checked at each read).
  void watch_for(std::vector<std::string> never) { never_ = std::move(never); }
  // The first watched text a screen showed, with that screen; empty when none did.
  const std::string& seen_unwanted() const { return unwanted_; }

  // The last screen read (for failure messages).
  const DosScreen& last_screen() const { return last_; }

 private:
  bool monitor(const std::string& command);

  std::string work_;
  std::string socket_dir_;
  pid_t qemu_ = -1;
  int monitor_fd_ = -1;
  int exit_status_ = -1;
  DosScreen last_;
  std::vector<std::string> never_;
  std::string unwanted_;
};

}  // namespace kel
