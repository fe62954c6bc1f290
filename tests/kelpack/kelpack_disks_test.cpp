// kelpack disks: floppy sets of the four DOS formats, read by mtools and by
// DOSBox, installed from by kelinst; sets that cannot fit are refused before
// anything is written; kelpack check finds what a user would meet at a prompt.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dosbox_support.h"
#include "test_support.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

const std::string kKelpack = std::string(KEL_BINARY_DIR) + "/kelpack";
const std::string kKelinst = std::string(KEL_BINARY_DIR) + "/kelinst";

bool have(const char* tool) { return run_command(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(random());
  return v;
}

std::string text_lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + " of the manual\n";
  return s;
}

// Two programs: GAME (1.1 MB that does not pack, and a text) and NOTES (small).
struct Programs {
  std::string game, notes;  // the archives
  std::string game_src, notes_src;
};

Programs make_programs(TempDirs& dirs) {
  Programs p;
  p.game_src = dirs.make("game");
  write_file(p.game_src + "/BIG.DAT", noise(1100000, 1));
  write_file(p.game_src + "/README.TXT", text_lines(3000));
  p.notes_src = dirs.make("notes");
  write_file(p.notes_src + "/NOTES.TXT", text_lines(200));
  write_file(dirs.path("game.scr"), "#TITLE Game\n#DIR GAME\n");
  write_file(dirs.path("notes.scr"), "#TITLE Notes\n#DIR NOTES\n");
  p.game = dirs.path("GAME.ARJ");
  p.notes = dirs.path("NOTES.ARJ");
  // GAME comes as a set of volumes of its own sizes; the disks cut it anew.
  EXPECT_EQ(run_command(kKelpack + " create -q --text '*.TXT' --volume-size 300000 --script " + dirs.path("game.scr") +
                        " " + p.game + " " + p.game_src),
            0);
  EXPECT_EQ(run_command(kKelpack + " create -q --script " + dirs.path("notes.scr") + " " + p.notes + " " + p.notes_src),
            0);
  return p;
}

std::vector<std::string> disks_in(const std::string& folder) {
  std::vector<std::string> disks;
  for (int n = 1; file_exists(folder + "/DISK" + std::to_string(n) + ".IMG"); ++n)
    disks.push_back(folder + "/DISK" + std::to_string(n) + ".IMG");
  return disks;
}

// Installs both programs with kelinst from the files of every disk copied
// into one folder, and compares what was installed with the sources.
void expect_installs(TempDirs& dirs, const std::string& shipped_folder, const Programs& p, const std::string& what) {
  const std::string shipped = fs::absolute(shipped_folder).string();
  std::string c = fs::absolute(dirs.make("c-" + what)).string();
  int status = -1;
  std::string said = run_output("cd " + c + " && env -u COMSPEC TZ=UTC KEL_DRIVE_A=" + shipped + " KEL_DRIVE_C=" + c +
                                    " " + kKelinst + " " + shipped + "/SETUP.EXE -FGAME -FNOTES -OC:\\\\ </dev/null 2>&1",
                                &status);
  EXPECT_EQ(status, 0) << what << "\n" << said;
  std::map<std::string, std::vector<uint8_t>> game = tree_of(p.game_src), installed = tree_of(c + "/GAME");
  std::string text = text_lines(3000), crlf;
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  game["README.TXT"] = std::vector<uint8_t>(crlf.begin(), crlf.end());  // a text member, installed with CR LF
  EXPECT_TRUE(installed == game) << what;
  EXPECT_EQ(tree_of(c + "/NOTES").size(), 1u) << what;
}

// Each format's set: mtools reads every image as DOS's FORMAT would have made
// it (the same boot sector parameters as mformat's), with its label; disk 1
// holds SETUP.EXE and both programs' first volumes, disk N the volumes .A0N-1;
// what the disks hold installs byte for byte.
TEST(KelpackDisks, EveryFormatReadsInMtoolsAndInstalls) {
  if (!have("mdir") || !have("mcopy") || !have("minfo")) GTEST_SKIP() << "mtools is not installed";
  TempDirs dirs;
  Programs p = make_programs(dirs);
  const struct {
    const char* format;
    const char* mformat;
    size_t disks;
  } cases[] = {{"360K", "360", 4}, {"720k", "720", 2}, {"1.2M", "1200", 1}, {"1440K", "1440", 1}};
  for (const auto& c : cases) {
    std::string out = dirs.make(std::string("out-") + c.mformat), shipped = dirs.make(std::string("all-") + c.mformat);
    int status = -1;
    std::string said = run_output(kKelpack + " disks --format " + c.format + " --output " + out + " " + p.game + " " +
                                      p.notes + " 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << c.format << "\n" << said;
    std::vector<std::string> disks = disks_in(out);
    ASSERT_EQ(disks.size(), c.disks) << c.format << "\n" << said;
    std::string fresh = dirs.path(std::string("mformat-") + c.mformat + ".img");
    ASSERT_EQ(run_command(std::string("mformat -C -f ") + c.mformat + " -i " + fresh + " ::"), 0);
    const std::string keep = " | grep -v -e serial -e filename -e banner -e 'mformat -t' -e 'disk label'";
    std::string expected = run_output("minfo -i " + fresh + " ::" + keep);
    for (size_t n = 1; n <= disks.size(); ++n) {
      const std::string& image = disks[n - 1];
      EXPECT_EQ(run_output("minfo -i " + image + " ::" + keep), expected) << image;
      std::string listing = run_output("mdir -i " + image + " ::");
      EXPECT_NE(listing.find("Volume in drive : is DISK" + std::to_string(n)), std::string::npos) << listing;
      std::string game_volume = n == 1 ? "GAME     ARJ" : "GAME     A0" + std::to_string(n - 1);
      EXPECT_NE(listing.find(game_volume), std::string::npos) << listing;
      if (n == 1) {
        EXPECT_EQ(listing.find("SETUP    EXE"), listing.find("\n\n") + 2) << "SETUP.EXE first\n" << listing;
        EXPECT_NE(listing.find("NOTES    ARJ"), std::string::npos) << listing;
      }
      EXPECT_EQ(run_command("mcopy -n -i " + image + " ::* " + shipped + "/"), 0) << image;
    }
    expect_installs(dirs, shipped, p, c.mformat);
    // The volumes as cut are what arj itself reads as a set.
    if (have("arj")) {
      EXPECT_EQ(run_command("cd " + shipped + " && arj t -v -y GAME.ARJ >/dev/null 2>&1"), 0) << c.format;
    }
    EXPECT_EQ(run_command(kKelpack + " check " + disks[0] + " >/dev/null"), 0) << c.format;
  }
}

// kelpack reads the disks itself: list shows DISK1.IMG's files, test decodes
// every archive of the set (volumes from the later disks), and a damaged byte
// on disk 2 is found.
TEST(KelpackDisks, ListAndTestReadTheImages) {
  TempDirs dirs;
  Programs p = make_programs(dirs);
  std::string out = dirs.make("out");
  ASSERT_EQ(run_command(kKelpack + " disks -q --format 720K --output " + out + " " + p.game + " " + p.notes +
                        " >/dev/null"),
            0);
  int status = -1;
  std::string listing = run_output(kKelpack + " list " + out + "/DISK1.IMG", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(listing.find("720K, media F9, label DISK1"), std::string::npos) << listing;
  for (const char* name : {"SETUP.EXE", "GAME.ARJ", "NOTES.ARJ"})
    EXPECT_NE(listing.find(name), std::string::npos) << listing;
  std::string tested = run_output(kKelpack + " test -q " + out + "/DISK1.IMG", &status);
  EXPECT_EQ(status, 0) << tested;
  EXPECT_NE(tested.find("2 disks, 3 archives and images tested, all sound"), std::string::npos) << tested;

  std::vector<uint8_t> disk2 = read_file(out + "/DISK2.IMG");
  disk2[14 * 512 + 100000] ^= 0x55;  // inside GAME.A01's data
  write_file(out + "/DISK2.IMG", disk2);
  EXPECT_EQ(run_command(kKelpack + " test -q " + out + "/DISK1.IMG >/dev/null 2>&1"), 1);
}

// A set that cannot be laid out is refused before anything is written: more
// disks than the installer's two-digit prompt counts, and a disk that is no
// image of an earlier run is never overwritten.
TEST(KelpackDisks, RefusesWhatCannotFit) {
  TempDirs dirs;
  std::string big = dirs.make("big");
  write_file(big + "/HUGE.DAT", noise(99 * 362496, 2));
  write_file(dirs.path("big.scr"), "#DIR BIG\n");
  ASSERT_EQ(run_command(kKelpack + " create -q --method 0 --script " + dirs.path("big.scr") + " " +
                        dirs.path("BIG.ARJ") + " " + big),
            0);
  std::string out = dirs.make("out");
  int status = -1;
  std::string said = run_output(kKelpack + " disks --format 360K --output " + out + " " + dirs.path("BIG.ARJ") + " 2>&1",
                                &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("more than 99 disks of 360K"), std::string::npos) << said;
  EXPECT_NE(said.find("nothing written"), std::string::npos) << said;
  EXPECT_TRUE(fs::is_empty(out));

  Programs p = make_programs(dirs);
  write_file(out + "/DISK2.IMG", std::string("my notes"));
  said = run_output(kKelpack + " disks --format 720K --output " + out + " " + p.game + " 2>&1", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("DISK2.IMG exists and is no disk image"), std::string::npos) << said;
  EXPECT_FALSE(file_exists(out + "/DISK1.IMG"));
  EXPECT_EQ(run_command(kKelpack + " disks --format 2.88M " + p.game + " 2>/dev/null"), 2);
}

// What a user meets at the prompts: a disk missing, a volume on another disk
// than the prompt asks for, and a program the menu offers twice.
TEST(KelpackDisks, CheckFindsMissingDisksMisplacedVolumesAndDoubles) {
  TempDirs dirs;
  Programs p = make_programs(dirs);
  std::string out = dirs.make("out");
  ASSERT_EQ(run_command(kKelpack + " disks --format 360K --output " + out + " " + p.game + " " + p.notes + " >/dev/null"),
            0);
  int status = -1;
  fs::rename(out + "/DISK4.IMG", dirs.path("DISK4.IMG"));
  std::string said = run_output(kKelpack + " check " + out + "/DISK1.IMG 2>&1", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("GAME.A03: missing; the installer asks for it with \"Insert Disk 04\" (there is no"),
            std::string::npos)
      << said;

  fs::rename(dirs.path("DISK4.IMG"), out + "/DISK4.IMG");
  fs::rename(out + "/DISK2.IMG", dirs.path("DISK2.IMG"));
  fs::rename(out + "/DISK3.IMG", out + "/DISK2.IMG");
  fs::rename(dirs.path("DISK2.IMG"), out + "/DISK3.IMG");
  said = run_output(kKelpack + " check " + out + "/DISK1.IMG 2>&1", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("GAME.A01: lies on disk 3, but the installer asks for it with \"Insert Disk 02\""),
            std::string::npos)
      << said;

  // A folder laid out for shipping: GAME in the image and beside it.
  std::string folder = dirs.make("folder");
  ASSERT_EQ(run_command(kKelpack + " image --output " + folder + "/SETUP.EXE " + p.notes + " >/dev/null 2>&1"), 0);
  fs::copy_file(p.notes, folder + "/NOTES.ARJ");
  said = run_output(kKelpack + " check " + folder + " 2>&1", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("NOTES.ARJ: the image carries NOTES.ARJ too, so the menu offers \"Notes\" twice"), std::string::npos) << said;
  fs::remove(folder + "/NOTES.ARJ");
  said = run_output(kKelpack + " check " + folder + " 2>&1", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_NE(said.find("everything is sound (1 program offered)"), std::string::npos) << said;
}

// One split program ships alone: the image carries only the catalog, its
// program beside it as a set of volumes; no dummy program.
TEST(KelpackDisks, ImageWithItsProgramBesideIt) {
  TempDirs dirs;
  Programs p = make_programs(dirs);
  std::string shipped = dirs.make("shipped");
  int status = -1;
  std::string said =
      run_output(kKelpack + " image --output " + shipped + "/SETUP.EXE --beside " + p.game + " 2>&1", &status);
  ASSERT_EQ(status, 0) << said;
  said = run_output(kKelpack + " image --output " + shipped + "/SETUP.EXE " + p.game + " 2>&1", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("--beside"), std::string::npos) << said;
  for (int v = 0; v < 5; ++v) {
    std::string name = v == 0 ? "GAME.ARJ" : "GAME.A0" + std::to_string(v);
    if (file_exists(dirs.path(name))) fs::copy_file(dirs.path(name), shipped + "/" + name);
  }
  fs::copy_file(p.notes, shipped + "/NOTES.ARJ");
  expect_installs(dirs, shipped, p, "beside");
  EXPECT_EQ(run_command(kKelpack + " check " + shipped + " >/dev/null"), 0);

  write_file(dirs.path("NOTES.ZIP"), read_file(p.notes));
  said = run_output(kKelpack + " image --output " + shipped + "/SETUP.EXE --beside " + dirs.path("NOTES.ZIP") + " 2>&1",
                    &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("must be named *.ARJ"), std::string::npos) << said;
  EXPECT_EQ(run_command(kKelpack + " image --output " + shipped + "/SETUP.EXE 2>/dev/null"), 2);
}

// DOSBox mounts every image of each format as a floppy and DOS copies every
// file off it unchanged; SETUP.EXE started from the 1.44M disk finds the
// programs beside it and installs them. (One run a format: DOSBox 0.74 garbles
// reads when floppies of several formats are mounted at once.)
TEST(KelpackDisks, DosboxReadsEveryImage) {
  if (!have("dosbox") || !have("mcopy")) GTEST_SKIP() << "dosbox or mtools is not installed";
  TempDirs dirs;
  Programs p = make_programs(dirs);
  for (const char* format : {"360K", "720K", "1.2M", "1.44M"}) {
    std::string out = dirs.make(std::string("out-") + format), c = dirs.make(std::string("c-") + format);
    ASSERT_EQ(run_command(kKelpack + " disks --format " + format + " --output " + out + " " + p.game + " " + p.notes +
                          " >/dev/null"),
              0);
    std::vector<std::pair<char, std::string>> mounted;
    std::string batch = "@ECHO OFF\r\n";
    const char* letters = "ABDE";
    for (const std::string& image : disks_in(out)) {
      ASSERT_LT(mounted.size(), std::strlen(letters));
      char letter = letters[mounted.size()];
      mounted.push_back({letter, image});
      batch += std::string("MD C:\\") + letter + "\r\nCOPY " + letter + ":\\*.* C:\\" + letter + "\r\n";
    }
    const bool one_disk = mounted.size() == 1;
    if (one_disk) batch += "A:\r\nA:\\SETUP.EXE -FGAME -FNOTES -OC:\\\r\n";
    write_file(c + "/READ.BAT", batch);
    DosboxRun run;
    run.drives = {{'C', c}};
    run.floppy_images = mounted;
    run.command = "CALL C:\\READ.BAT";
    DosboxResult result = run_in_dosbox(run, dirs.make(std::string("harness-") + format));
    ASSERT_TRUE(result.ended) << format << "\n" << result.output;
    for (const auto& [letter, image] : mounted) {
      // What DOS copied is what mtools finds on the disk.
      std::string read = dirs.make(std::string("read-") + format + letter);
      ASSERT_EQ(run_command("mcopy -n -i " + image + " ::* " + read + "/"), 0);
      EXPECT_FALSE(tree_of(read).empty()) << image;
      EXPECT_TRUE(tree_of(c + "/" + letter) == tree_of(read)) << image;
    }
    if (one_disk) {
      EXPECT_EQ(read_file(c + "/GAME/BIG.DAT"), noise(1100000, 1)) << result.output;
      EXPECT_EQ(tree_of(c + "/NOTES").size(), 1u) << result.output;
    }
  }
}

}  // namespace
}  // namespace kel
