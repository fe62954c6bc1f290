// SETUP.EXE (the shipped engine) on a real DOS kernel: FreeDOS in QEMU, with
// floppies swapped at the disk prompts, Ctrl-C and Ctrl-Break at the
// installer's moments, the run command through FreeDOS's COMMAND.COM, and
// targets that refuse writes. Each test boots one machine and drives several
// runs of the installer from its AUTOEXEC.BAT; the disks are read back with
// mtools and compared with the tree the archives were made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "crafted_inputs.h"
#include "freedos_support.h"
#include "test_support.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

const std::string kTree = KEL_SOURCE_DIR "/tests/data/archives/tree";
const std::string kKelpack = KEL_BINARY_DIR "/kelpack";
const std::string kKelinst = KEL_BINARY_DIR "/kelinst";

// A pseudo-random file of the size: it packs poorly, so it spreads an archive
// over volumes and takes its time to extract.
void write_noise(const std::string& path, size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  write_file(path, bytes);
}

// The machine's folder, with the source tree of the archives in tree/.
struct Bench {
  TempDirs dirs;
  std::string work = dirs.make("machine");
  std::string tree = dirs.make("tree");
  FreeDos::Disks disks{work + "/boot.img", "", work + "/c.img"};

  Bench() { fs::copy(kTree, tree, fs::copy_options::recursive); }

  // NAME.ARJ (and its volumes NAME.A01, ...) in work/ from the tree, with the script.
  void archive(const std::string& name, const std::string& options, const std::string& script,
               const std::string& members = "'*'") {
    write_file(work + "/" + name + ".scr", script);
    ASSERT_EQ(run_command("cd " + tree + " && arj a " + options + " -y -z" + work + "/" + name + ".scr " + work + "/" +
                          name + ".ARJ " + members + " >/dev/null"),
              0);
  }
  // SETUP.EXE in work/ carrying the named archives.
  void image(const std::vector<std::string>& names) {
    std::string cmd = kKelpack + " image --output " + work + "/SETUP.EXE";
    for (const auto& n : names) cmd += " " + work + "/" + n + ".ARJ";
    ASSERT_EQ(run_command(cmd + " >/dev/null"), 0);
  }
  std::string at(const std::string& file) const { return work + "/" + file; }
};

// The tree as DOS paths below the folder -> bytes, as disk_files gives it.
std::map<std::string, std::string> tree_files(const std::string& root, const std::string& dos_folder) {
  std::map<std::string, std::string> files;
  for (const auto& [path, bytes] : tree_of(root)) {
    std::string dos = dos_folder + "\\";
    for (char c : path) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    files[dos] = std::string(bytes.begin(), bytes.end());
  }
  return files;
}

std::map<std::string, std::string> installed(const std::string& image, const std::string& dos_folder) {
  std::map<std::string, std::string> files;
  for (auto& [path, bytes] : disk_files(image, dos_folder)) files[path] = bytes;
  return files;
}

std::vector<std::string> autoexec(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

// What DOS says when it takes over a break or a disk error: none of it may
// ever show while the installer runs.
const std::vector<std::string> kDosQuestions = {"^C", "Terminate batch", "Control-Break", "Abort", "Retry"};

// A set of volumes on three floppies: with -F and from the menu, the disks are
// swapped at the installer's prompts and the tree arrives byte for byte.
TEST(FreeDos, VolumeSetOnThreeFloppiesInstallsWithSwaps) {
  Bench b;
  write_noise(b.tree + "/noise.dat", 30000, 7);
  ASSERT_NO_FATAL_FAILURE(b.archive("SET", "-m1 -v16000 -r -2d", "#DIR SET\n#TITLE The floppy set\n"));
  ASSERT_NO_FATAL_FAILURE(b.archive("HOST", "-m1", "#DIR HOST\n", "sub/deep/x.txt"));
  ASSERT_TRUE(file_exists(b.at("SET.A02")) && !file_exists(b.at("SET.A03"))) << "the set is not three volumes";
  ASSERT_NO_FATAL_FAILURE(b.image({"HOST"}));
  std::string disk1 = b.at("disk1.img"), disk2 = b.at("disk2.img"), disk3 = b.at("disk3.img");
  make_floppy(disk1, {{"SETUP.EXE", b.at("SETUP.EXE")}, {"SET.ARJ", b.at("SET.ARJ")}});
  make_floppy(disk2, {{"SET.A01", b.at("SET.A01")}});
  make_floppy(disk3, {{"SET.A02", b.at("SET.A02")}});
  b.disks.floppy_b = disk1;
  make_hard_disk(b.disks.hard_disk, {});
  make_freedos_boot_floppy(
      b.disks.boot, autoexec({{"C:", "B:\\SETUP.EXE -F SET"}, errorlevel_lines("C:\\DIRECT.TXT"),
                              {"ECHO SWAP BACK", "PAUSE", "A:\\RESET.COM", "B:\\SETUP.EXE -O C:\\MENU"},
                              errorlevel_lines("C:\\MENU.TXT")}));
  FreeDos dos(b.work);
  dos.watch_for(kDosQuestions);
  ASSERT_TRUE(dos.boot(b.disks));
  auto swap_at_prompts = [&] {
    for (const std::string& next : {disk2, disk3}) {
      ASSERT_TRUE(dos.wait_for_text(next == disk2 ? "insert Disk 02" : "insert Disk 03")) << dos.last_screen().text();
      ASSERT_TRUE(dos.change_floppy(1, next));
      ASSERT_TRUE(dos.key("ret"));
    }
  };
  ASSERT_NO_FATAL_FAILURE(swap_at_prompts());
  ASSERT_TRUE(dos.wait_for_text("SWAP BACK")) << dos.last_screen().text();
  ASSERT_TRUE(dos.change_floppy(1, disk1));
  ASSERT_TRUE(dos.key("ret"));
  // The menu: the set is the second program; its target as preset.
  ASSERT_TRUE(dos.wait_for_text("The floppy set")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("down") && dos.key("ret"));
  ASSERT_TRUE(dos.wait_for_text("C:\\MENU\\SET")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("ret"));
  ASSERT_NO_FATAL_FAILURE(swap_at_prompts());
  ASSERT_TRUE(dos.wait_for_text("installed successfully")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("esc"));
  ASSERT_TRUE(dos.wait_for_exit(60)) << dos.last_screen().text();
  EXPECT_EQ(dos.seen_unwanted(), "");
  EXPECT_EQ(installed(b.disks.hard_disk, "KEL\\SET"), tree_files(b.tree, "KEL\\SET"));
  EXPECT_EQ(installed(b.disks.hard_disk, "MENU\\SET"), tree_files(b.tree, "MENU\\SET"));
  EXPECT_EQ(disk_read(b.disks.hard_disk, "DIRECT.TXT"), "0\r\n");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "MENU.TXT"), "0\r\n");
}

// Esc at a disk prompt, and Ctrl-C and Ctrl-Break during extraction with -F,
// during extraction in the menu, and in the menu itself: each is the user's
// Esc. No "^C", no question of DOS's, no half-written file; the run goes on to
// the next line of the batch file with the errorlevel of an Esc.
TEST(FreeDos, EscapeAndBreaksEndAsEscape) {
  Bench b;
  write_noise(b.tree + "/noise.dat", 30000, 7);
  ASSERT_NO_FATAL_FAILURE(b.archive("SET", "-m1 -v16000 -r -2d", "#DIR SET\n"));
  // BIG.DAT: long enough to be still unfinished when the break comes.
  write_noise(b.tree + "/BIG.DAT", 1500000, 11);
  fs::remove(b.tree + "/noise.dat");
  ASSERT_NO_FATAL_FAILURE(b.archive("BIG", "-m1 -r -2d", "#DIR BIG\n#TITLE The big one\n"));
  ASSERT_NO_FATAL_FAILURE(b.image({"BIG"}));
  make_hard_disk(b.disks.hard_disk,
                 {{"SRC\\SETUP.EXE", b.at("SETUP.EXE")}, {"SRC\\SET.ARJ", b.at("SET.ARJ")}}, 24);
  make_freedos_boot_floppy(
      b.disks.boot,
      autoexec({{"C:", "C:\\SRC\\SETUP.EXE -F SET"}, errorlevel_lines("C:\\ESC.TXT"),
                {"C:\\SRC\\SETUP.EXE -F BIG -O C:\\CTRLC"}, errorlevel_lines("C:\\CTRLC.TXT"),
                {"C:\\SRC\\SETUP.EXE -F BIG -O C:\\CTRLBRK"}, errorlevel_lines("C:\\CTRLBRK.TXT"),
                {"C:\\SRC\\SETUP.EXE -O C:\\MENU"}, errorlevel_lines("C:\\MENU.TXT")}));
  FreeDos dos(b.work);
  dos.watch_for(kDosQuestions);
  ASSERT_TRUE(dos.boot(b.disks));
  ASSERT_TRUE(dos.wait_for_text("insert Disk 02")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("esc"));
  for (const auto& [key, folder] : {std::pair{"ctrl-c", "CTRLC"}, std::pair{"ctrl-pause", "CTRLBRK"}}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(dos.wait_for_text(std::string("C:\\") + folder + "\\BIG\\BIG.DAT")) << dos.last_screen().text();
    ASSERT_TRUE(dos.key(key));
  }
  // The menu: a break during extraction ends the install, one in the menu ends the menu.
  ASSERT_TRUE(dos.wait_for_text("The big one")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("ret"));
  ASSERT_TRUE(dos.wait_for_text("C:\\MENU\\BIG")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("ret"));
  ASSERT_TRUE(dos.wait_for_text("BIG.DAT")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("ctrl-pause"));
  ASSERT_TRUE(dos.wait_for_text("aborted")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("ctrl-c"));
  ASSERT_TRUE(dos.wait_for_exit(60)) << dos.last_screen().text();
  EXPECT_EQ(dos.seen_unwanted(), "");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "ESC.TXT"), "2\r\n");
  // The first disk's whole members are kept, and nothing else.
  auto kept = installed(b.disks.hard_disk, "KEL\\SET");
  EXPECT_FALSE(kept.empty());
  Bench reference;
  write_noise(reference.tree + "/noise.dat", 30000, 7);
  auto whole = tree_files(reference.tree, "KEL\\SET");
  for (const auto& [path, bytes] : kept) EXPECT_EQ(bytes, whole[path]) << path;
  for (std::string folder : {"CTRLC", "CTRLBRK", "MENU"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(disk_read(b.disks.hard_disk, folder + "\\BIG\\BIG.DAT").has_value()) << "a half-written file";
  }
  EXPECT_EQ(disk_read(b.disks.hard_disk, "CTRLC.TXT"), "2\r\n");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "CTRLBRK.TXT"), "2\r\n");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "MENU.TXT"), "0\r\n");
}

// A menu install whose run command goes through FreeDOS's COMMAND.COM (a
// batch file that waits for a key) and returns to the menu; then targets that
// refuse the files: a disk too full for them and a write-protected one. The
// partial file is removed, DOS never asks "Abort, Retry, Fail?", and -F ends
// with status 2.
TEST(FreeDos, RunCommandReturnsAndRefusingTargetsFailCleanly) {
  Bench b;
  ASSERT_NO_FATAL_FAILURE(b.archive("RUN", "-m1", "#DIR RUN\n#TITLE Run me\n#EXEC C:\\SRC\\RAN.BAT\n", "sub/deep/x.txt"));
  write_noise(b.tree + "/NOISE.DAT", 100000, 5);
  ASSERT_NO_FATAL_FAILURE(b.archive("FULL", "-m1 -r -2d", "#DIR FULL\n"));
  ASSERT_NO_FATAL_FAILURE(b.image({"RUN", "FULL"}));
  write_file(b.at("RAN.BAT"), "@ECHO OFF\r\nECHO RAN> C:\\EXEC.TXT\r\nCD> C:\\WHERE.TXT\r\nPAUSE\r\n");
  make_hard_disk(b.disks.hard_disk, {{"SRC\\SETUP.EXE", b.at("SETUP.EXE")}, {"SRC\\RAN.BAT", b.at("RAN.BAT")}});
  // A 360 KB floppy with 30 KB left, and a write-protected one.
  write_noise(b.at("filler"), 330000, 3);
  std::string full = b.at("full.img"), locked = b.at("locked.img");
  make_floppy(full, {{"FILLER", b.at("filler")}}, 360);
  make_floppy(locked, {}, 360);
  std::vector<uint8_t> locked_before = read_file(locked);
  b.disks.floppy_b = full;
  make_freedos_boot_floppy(
      b.disks.boot,
      autoexec({{"C:", "C:\\SRC\\SETUP.EXE"}, errorlevel_lines("C:\\MENU.TXT"),
                {"C:\\SRC\\SETUP.EXE -F FULL -O B:\\"}, errorlevel_lines("C:\\FULL.TXT"),
                {"ECHO LOCK", "PAUSE", "A:\\RESET.COM", "C:\\SRC\\SETUP.EXE -F FULL -O B:\\"},
                errorlevel_lines("C:\\LOCKED.TXT")}));
  FreeDos dos(b.work);
  dos.watch_for(kDosQuestions);
  ASSERT_TRUE(dos.boot(b.disks));
  ASSERT_TRUE(dos.wait_for_text("Run me")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("ret"));
  ASSERT_TRUE(dos.wait_for_text("C:\\KEL\\RUN")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("ret"));
  ASSERT_TRUE(dos.wait_for_text("Press any key to continue")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("ret"));
  // Back in the menu, drawn anew.
  ASSERT_TRUE(dos.wait_until_gone("Press any key to continue")) << dos.last_screen().text();
  ASSERT_TRUE(dos.wait_for_text("Welcome")) << dos.last_screen().text();
  ASSERT_TRUE(dos.key("esc"));
  ASSERT_TRUE(dos.wait_for_text("LOCK")) << dos.last_screen().text();
  ASSERT_TRUE(dos.change_floppy(1, locked, true));
  ASSERT_TRUE(dos.key("ret"));
  ASSERT_TRUE(dos.wait_for_exit(90)) << dos.last_screen().text();
  EXPECT_EQ(dos.seen_unwanted(), "");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "MENU.TXT"), "0\r\n");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "EXEC.TXT"), "RAN\r\n");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "WHERE.TXT"), "C:\\KEL\\RUN\r\n");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "FULL.TXT"), "2\r\n");
  EXPECT_EQ(disk_read(b.disks.hard_disk, "LOCKED.TXT"), "2\r\n");
  // On the full disk: what fitted is whole, the file that did not fit is gone.
  auto whole = tree_files(b.tree, "FULL");
  auto written = installed(full, "FULL");
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written.count("FULL\\NOISE.DAT"), 0u);
  for (const auto& [path, bytes] : written) EXPECT_EQ(bytes, whole[path]) << path;
  EXPECT_TRUE(read_file(locked) == locked_before) << "the write-protected disk was written";
}

// Every file and folder below the DOS folder: path -> bytes ("" and a path
// ending in '\\' for a folder).
std::map<std::string, std::string> disk_entries(const std::string& image, const std::string& dos_folder) {
  std::map<std::string, std::string> entries;
  for (const std::string& path : disk_listing(image, dos_folder))
    entries[path] = path.back() == '\\' ? "" : disk_read(image, path).value_or("(unreadable)");
  return entries;
}

// The same of a host folder, named as the DOS folder.
std::map<std::string, std::string> host_entries(const std::string& root, const std::string& dos_folder) {
  std::map<std::string, std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string dos = dos_folder;
    for (char c : "\\" + fs::relative(e.path(), root).string())
      dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (e.is_directory()) {
      entries[dos + "\\"] = "";
    } else {
      std::vector<uint8_t> bytes = read_file(e.path().string());
      entries[dos] = std::string(bytes.begin(), bytes.end());
    }
  }
  return entries;
}

// A component of the path is a DOS device name (with or without an extension).
bool names_a_device(const std::string& path) {
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '\\');) {
    std::string stem = part.substr(0, part.find('.'));
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CLOCK$", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2",
                               "LPT3"})
      if (stem == device) return true;
  }
  return false;
}

// The crafted hostile inputs (crafted_inputs.h) on a real DOS kernel, one
// machine for all: each -F run ends as the Linux host's run of the same image
// (kelinst, the same flags): the same status, the same message, the same files
// and folders (none of the failed member, nothing named after a device), and
// DOS never asks its questions. The bomb ends at its packed data's end: the
// next case's wait would otherwise run out while it fills the disk.
TEST(FreeDos, CraftedInputsEndAsOnLinux) {
  Bench b;
  std::string a = b.dirs.make("a"), linux_c = b.dirs.make("linux_c");
  std::vector<std::string> carried = put_crafted_inputs(a, b.dirs.make("archives"));
  ASSERT_FALSE(carried.empty());
  std::string cmd = kKelpack + " image --force --output " + a + "/SETUP.EXE";
  for (const std::string& archive : carried) cmd += " " + archive;
  ASSERT_EQ(run_command(cmd + " >/dev/null"), 0);
  std::vector<DiskFile> sources;
  for (const auto& e : fs::directory_iterator(a))
    sources.push_back({"SRC\\" + e.path().filename().string(), e.path().string()});
  make_hard_disk(b.disks.hard_disk, sources);
  std::vector<std::string> lines = {"C:"};
  for (const CraftedCase& k : crafted_cases()) {
    std::string name = k.name;
    lines.insert(lines.end(), {"CLS", "C:\\SRC\\SETUP.EXE -F " + name + " -O C:\\" + name});
    for (const std::string& line : errorlevel_lines("C:\\" + name + ".TXT")) lines.push_back(line);
    lines.insert(lines.end(), {"ECHO END OF " + name, "PAUSE"});
  }
  make_freedos_boot_floppy(b.disks.boot, lines);
  FreeDos dos(b.work);
  dos.watch_for(kDosQuestions);
  ASSERT_TRUE(dos.boot(b.disks));
  std::map<std::string, std::string> shown, said;
  std::map<std::string, int> linux_status;
  for (const CraftedCase& k : crafted_cases()) {
    std::string name = k.name;
    ASSERT_TRUE(dos.wait_for_text("END OF " + name)) << name << ":\n" << dos.last_screen().text();
    shown[name] = dos.last_screen().text();
    ASSERT_TRUE(dos.key("ret"));
    said[name] = run_output("cd " + linux_c + " && env -u COMSPEC TZ=UTC KEL_DRIVE_A=" + a + " KEL_DRIVE_C=" +
                                linux_c + " " + kKelinst + " " + a + "/SETUP.EXE -F " + name + " -O 'C:\\" + name +
                                "' </dev/null 2>/dev/null",
                            &linux_status[name]);
  }
  ASSERT_TRUE(dos.wait_for_exit(60)) << dos.last_screen().text();
  EXPECT_EQ(dos.seen_unwanted(), "");
  for (const CraftedCase& k : crafted_cases()) {
    std::string name = k.name;
    SCOPED_TRACE(name);
    std::string message = crafted_message(k, "C:\\" + name);
    EXPECT_NE(shown[name].find(message), std::string::npos) << shown[name];
    EXPECT_NE(said[name].find(message), std::string::npos) << said[name];
    EXPECT_EQ(linux_status[name], k.status);
    EXPECT_EQ(disk_read(b.disks.hard_disk, name + ".TXT"), std::to_string(k.status) + "\r\n");
    auto on_dos = disk_entries(b.disks.hard_disk, name);
    EXPECT_EQ(on_dos, host_entries(linux_c + "/" + name, name));
    for (const auto& [path, bytes] : on_dos) {
      EXPECT_FALSE(names_a_device(path)) << path;
      EXPECT_EQ(path.back(), '\\') << "a file of a failed member: " << path;
    }
  }
}

}  // namespace
}  // namespace kel
