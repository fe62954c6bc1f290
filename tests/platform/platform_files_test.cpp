/*
 * Tests the layer that maps DOS drive letters onto host folders. Each fixture test resets the
 * drive table, maps A: and C: to fresh temporary folders and selects C:. It then drives the dos_*
 * calls through DOS paths and checks the host folders directly to see what really happened.
 * TearDown closes every handle, so a file left open by one test cannot reach into the next. The
 * second half covers host links, read-only host files, pipes and names that differ only in case,
 * where the layer must refuse or choose consistently.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "platform/drives.h"
#include "platform/exec.h"
#include "platform/files.h"
#include "test_support.h"
#include "watchdog.h"

#include <sys/stat.h>

namespace kel::platform {
namespace {

class PlatformFilesTest : public ::testing::Test {
 protected:
  // Resetting first drops any mapping an earlier test left behind. dos_select_drive counts from 0,
  // so 2 selects C:, while the free-space and current-directory calls below count from 1 (3 is C:,
  // 17 is Q:).
  void SetUp() override {
    drives_reset();
    drives_map('A', dirs_.make("a"));
    drives_map('C', dirs_.make("c"));
    dos_select_drive(2);
  }
  void TearDown() override { dos_close_all(); }
  TempDirs dirs_;
};

// Host names are lower case here, and DOS asks in upper case; the folder c/kel is found as C:\KEL
// as well.
TEST_F(PlatformFilesTest, OpenFindsHostNamesWithoutRegardToCase) {
  write_file(dirs_.path("a/demo.arj"), "ARJ");
  write_file(dirs_.path("c/kel/x"), "folder");
  int h = dos_open("A:\\DEMO.ARJ", OpenAccess::read);
  ASSERT_GE(h, 0);
  char buf[8] = {};
  // The read asks for 8 bytes and gets 3, the file's length; the zeroed buffer keeps the result a
  // terminated string.
  EXPECT_EQ(dos_read(h, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "ARJ");
  EXPECT_EQ(dos_close(h), 0);
  EXPECT_GE(dos_open("C:\\KEL\\X", OpenAccess::read), 0);
  EXPECT_EQ(dos_open("A:\\MISSING.ARJ", OpenAccess::read), -1);
  // Q: was never mapped, so any path on it fails before any folder is looked at.
  EXPECT_EQ(dos_open("Q:\\X", OpenAccess::read), -1);
}

TEST_F(PlatformFilesTest, OtherProgramsChangesAreSeen) {
  // A folder the layer does not change itself is looked at every time.
  FindRecord found;
  // A failed look-up must not be remembered for a folder the layer has not changed, or the file
  // written next would stay invisible.
  EXPECT_EQ(dos_open("A:\\LATE.TXT", OpenAccess::read), -1);
  write_file(dirs_.path("a/late.txt"), "x");
  EXPECT_GE(dos_open("A:\\LATE.TXT", OpenAccess::read), 0);
  // A folder found before answers from memory a moment, then is looked at again.
  ASSERT_EQ(dos_make_directory("C:\\OUT"), 0);
  ASSERT_EQ(dos_find_first("C:\\OUT", kAttrDirectory, found), 0);
  // The removal goes around the layer, so only a fresh look at the host can notice it.
  std::filesystem::remove_all(dirs_.path("c/OUT"));
  // The test expects the remembered listing to lapse within 150 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(dos_find_first("C:\\OUT", kAttrDirectory, found), -1);
  // Making the folder again must succeed once the layer sees it is gone, and the new file must
  // land at the upper-case host path.
  EXPECT_EQ(dos_make_directory("C:\\OUT"), 0);
  int h = dos_create("C:\\OUT\\NEW.TXT");
  EXPECT_GE(h, 0);
  EXPECT_TRUE(file_exists(dirs_.path("c/OUT/NEW.TXT")));
}

TEST_F(PlatformFilesTest, NewNamesAreCreatedUpperCase) {
  ASSERT_EQ(dos_make_directory("C:\\new"), 0);
  int h = dos_create("c:\\new\\file.txt");
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos_write(h, "hi", 2), 2);
  dos_close(h);
  // The lower-case DOS names became c/NEW/FILE.TXT on the host, holding the 2 bytes written.
  EXPECT_EQ(read_file(dirs_.path("c/NEW/FILE.TXT")).size(), 2u);
}

// A DOS device's name is the device in every folder, as on DOS: found by a
// search, never made as a folder or a file, and no path goes on below it, even
// where the host holds a folder of that name.
TEST_F(PlatformFilesTest, DeviceNamesAreDevicesInEveryFolder) {
  // A host folder named con with a subfolder must not stop C:\CON from being the device.
  std::filesystem::create_directories(dirs_.path("c/con/sub"));
  std::filesystem::create_directories(dirs_.path("c/KEL"));
  write_file(dirs_.path("c/prn.txt"), "host file");
  // The names cover a device in the root, in a subfolder, with an extension of either case,
  // numbered ports and CLOCK$.
  for (const char* device : {"C:\\CON", "C:\\KEL\\NUL", "C:\\aux.dat", "C:\\PRN.TXT", "C:\\COM1", "C:\\LPT9.X",
                             "C:\\CLOCK$"}) {
    SCOPED_TRACE(device);
    FindRecord found;
    EXPECT_EQ(dos_find_first(device, kAttrDirectory, found), 0);
    EXPECT_EQ(dos_make_directory(device), -1);
    EXPECT_EQ(dos_create(device), -1);
    EXPECT_EQ(dos_open(device, OpenAccess::read), -1);
    // Appending \X tests that no path continues below a device name.
    std::string below = std::string(device) + "\\X";
    EXPECT_EQ(dos_find_first(below.c_str(), kAttrDirectory, found), -1);
    EXPECT_EQ(dos_make_directory(below.c_str()), -1);
    EXPECT_EQ(dos_create(below.c_str()), -1);
    EXPECT_FALSE(dos_change_directory(device));
  }
  EXPECT_EQ(dos_open("C:\\CON\\SUB", OpenAccess::read), -1);
  // The host's prn.txt still holds its 9 bytes ("host file"), so nothing was written to it through
  // PRN.TXT.
  EXPECT_EQ(read_file(dirs_.path("c/prn.txt")).size(), 9u);
  // KEL stays empty, so C:\KEL\NUL never made a host file there.
  EXPECT_TRUE(std::filesystem::is_empty(dirs_.path("c/KEL")));
  FindRecord found;
  EXPECT_EQ(dos_find_first("C:\\NONE\\NUL", kAttrDirectory, found), -1);  // no such folder
  // Names that only begin like a device are names.
  EXPECT_EQ(dos_make_directory("C:\\CONFIG"), 0);
  EXPECT_GE(dos_create("C:\\COM10.TXT"), 0);
}

// longer-name.arj has 11 characters before its dot, more than a DOS name holds, so no wildcard
// search reports it.
TEST_F(PlatformFilesTest, WildcardSearchReportsOnlyDosNames) {
  write_file(dirs_.path("a/demo.arj"), "");
  write_file(dirs_.path("a/longer-name.arj"), "");
  write_file(dirs_.path("a/OTHER.TXT"), "");
  std::filesystem::create_directories(dirs_.path("a/SUB.ARJ"));
  FindRecord r;
  std::set<std::string> names;
  // Attribute 0 leaves folders out, so SUB.ARJ is missing here and appears only in the search with
  // kAttrDirectory.
  for (int ok = dos_find_first("A:\\*.ARJ", 0, r); ok == 0; ok = dos_find_next(r)) names.insert(r.name);
  EXPECT_EQ(names, (std::set<std::string>{"DEMO.ARJ"}));

  names.clear();
  for (int ok = dos_find_first("A:\\*.*", kAttrDirectory, r); ok == 0; ok = dos_find_next(r)) names.insert(r.name);
  EXPECT_EQ(names, (std::set<std::string>{"DEMO.ARJ", "OTHER.TXT", "SUB.ARJ"}));
}

TEST_F(PlatformFilesTest, SearchWithoutWildcardsFindsAnyLengthOfName) {
  write_file(dirs_.path("a/longer-name.arj"), "abc");
  FindRecord r;
  // Without wildcards the name is looked up as given, so the long host name is found and reports
  // its 3 bytes and a set date.
  ASSERT_EQ(dos_find_first("A:\\LONGER-NAME.ARJ", 0, r), 0);
  EXPECT_EQ(r.size, 3u);
  EXPECT_NE(r.date, 0);
  EXPECT_EQ(dos_find_first("A:\\NONE.ARJ", 0, r), -1);
}

TEST_F(PlatformFilesTest, WildcardRules) {
  struct { const char* pattern; const char* name; bool match; } cases[] = {
      {"*.ARJ", "DEMO.ARJ", true},   {"*.ARJ", "DEMO.A01", false}, {"*.*", "README", true},
      {"*", "README", true},         {"*", "DEMO.ARJ", false},     {"D?MO.*", "DEMO.TXT", true},
      {"DEMO.A??", "DEMO.A01", true}, {"????", "AB", true},         {"A*.ARJ", "BDEMO.ARJ", false},
  };
  for (auto& c : cases) EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(PlatformFilesTest, DotDotStopsAtTheDrivesRoot) {
  write_file(dirs_.root() + "/outside", "secret");
  write_file(dirs_.path("c/X"), "inside");
  // Each ".." at the root stays at the root, so the path collapses to C:\X inside the mapped
  // folder.
  auto r = resolve_dos_path("C:\\..\\..\\X");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dos, "C:\\X");
  EXPECT_EQ(r->host, std::filesystem::canonical(dirs_.path("c")).string() + "/X");
  // The file "outside" sits one level above the C: folder, and no number of ".." reaches it.
  int h = dos_open("C:\\..\\..\\..\\OUTSIDE", OpenAccess::read);
  EXPECT_EQ(h, -1);
  // The relative path starts in the current directory, C:\, and the file is made there under an
  // upper-case host name.
  EXPECT_EQ(dos_create("..\\..\\outside2"), 5);  // a new file in C:'s root, not above it
  // Closing all handles first ensures the new file exists on the host before the checks below.
  dos_close_all();
  EXPECT_TRUE(file_exists(dirs_.path("c/OUTSIDE2")));
  EXPECT_FALSE(file_exists(dirs_.root() + "/OUTSIDE2"));
}

TEST_F(PlatformFilesTest, FreeSpaceIsClampedNotWrapped) {
  // Drive 3 is C: in this 1-based call; 0xFFFF in sectors_per_cluster marks a failed call.
  DiskFree f = dos_get_free_space(3);
  ASSERT_NE(f.sectors_per_cluster, 0xFFFF);
  // The product is taken in 64 bits so the test itself cannot wrap while checking that the
  // reported space fits 32 bits.
  uint64_t product = uint64_t{f.available_clusters} * f.sectors_per_cluster * f.bytes_per_sector;
  EXPECT_LE(product, 0xFFFFFFFFull);
  EXPECT_GT(product, 0u);
  EXPECT_EQ(dos_get_free_space(17).sectors_per_cluster, 0xFFFF);  // Q: is no drive
}

TEST_F(PlatformFilesTest, CurrentDirectoryAndDriveSelection) {
  dirs_.make("c/GAMES/SUB");
  // The lower-case DOS path matches the upper-case host folders GAMES/SUB.
  EXPECT_TRUE(dos_change_directory("C:\\games\\sub"));
  char dir[kCurrentDirectorySize];
  ASSERT_TRUE(dos_get_current_directory(3, dir));
  // The current directory is given without drive letter or leading backslash.
  EXPECT_STREQ(dir, "GAMES\\SUB");
  EXPECT_FALSE(dos_change_directory("C:\\NOPE"));
  EXPECT_FALSE(dos_get_current_directory(17, dir));
  // dos_select_drive counts from 0, so 16 is Q:, which is not mapped, and 0 is A:.
  EXPECT_FALSE(dos_select_drive(16));
  EXPECT_TRUE(dos_select_drive(0));
  EXPECT_EQ(dos_get_current_drive(), 0);
}

TEST_F(PlatformFilesTest, DatesAttributesAndDeletion) {
  int h = dos_create("C:\\F.TXT");
  ASSERT_GE(h, 0);
  // DOS packs the year less 1980 into bits 9-15, the month into bits 5-8 and the day into bits
  // 0-4: 44 gives 2024. The time holds hours in bits 11-15, minutes in bits 5-10 and seconds
  // halved in bits 0-4: 13 gives 26 s.
  uint16_t date = (44 << 9) | (3 << 5) | 14, time = (15 << 11) | (9 << 5) | 13;  // 2024-03-14 15:09:26
  EXPECT_EQ(dos_set_file_time(h, date, time), 0);
  dos_close(h);
  FindRecord r;
  ASSERT_EQ(dos_find_first("C:\\F.TXT", 0, r), 0);
  EXPECT_EQ(r.date, date);
  EXPECT_EQ(r.time, time);
  EXPECT_EQ(dos_set_attributes("C:\\F.TXT", kAttrReadOnly), 0);
  ASSERT_EQ(dos_find_first("C:\\F.TXT", 0, r), 0);
  EXPECT_TRUE(r.attribute & kAttrReadOnly);
  // The read-only attribute is cleared before the file is deleted.
  EXPECT_EQ(dos_set_attributes("C:\\F.TXT", 0), 0);
  EXPECT_EQ(dos_delete("C:\\F.TXT"), 0);
  // The file is already gone, so the second delete fails.
  EXPECT_EQ(dos_delete("C:\\F.TXT"), -1);
}

TEST_F(PlatformFilesTest, CommandInterpreterRunsInTheCurrentDirectory) {
  dirs_.make("c/RUN");
  ASSERT_TRUE(dos_change_directory("C:\\RUN"));
  char comspec[128];
  // The command interpreter's path must be present in the DOS environment.
  ASSERT_TRUE(dos_getenv("COMSPEC", comspec, sizeof comspec));
  // The command runs in the host folder of the current DOS directory, so here.txt lands in c/RUN.
  EXPECT_EQ(dos_exec("/bin/sh", "-c", "echo ran > here.txt"), 0);
  EXPECT_TRUE(file_exists(dirs_.path("c/RUN/here.txt")));
}

// Without KEL_DRIVE_A, the installer's own folder becomes A:. With KEL_DRIVE_D set to the root,
// the same file is reached through D: by its whole path.
TEST(PlatformDrives, InstallerImageLiesOnDriveA) {
  TempDirs dirs;
  write_file(dirs.path("dist/setup.exe"), "MZ");
  ::unsetenv("KEL_DRIVE_A");
  drives_configure_from_environment(dirs.path("dist/setup.exe"));
  EXPECT_EQ(*dos_path_for_host_file(dirs.path("dist/setup.exe")), "A:\\SETUP.EXE");
  ::setenv("KEL_DRIVE_A", dirs.make("floppy").c_str(), 1);
  ::setenv("KEL_DRIVE_D", dirs.root().c_str(), 1);
  drives_configure_from_environment(dirs.path("dist/setup.exe"));
  EXPECT_EQ(*dos_path_for_host_file(dirs.path("dist/setup.exe")), "D:\\DIST\\SETUP.EXE");
  ::unsetenv("KEL_DRIVE_A");
  ::unsetenv("KEL_DRIVE_D");
}

}  // namespace
}  // namespace kel::platform

namespace kel::platform {
namespace {

// Host links inside a drive: whatever is created, written, changed or removed
// through a DOS path stays inside the drive's folder, and reading follows only
// links that stay inside it.
TEST_F(PlatformFilesTest, LinksNeverLeadOutOfTheDrive) {
  namespace fs = std::filesystem;
  // "outside" is a sibling of the C: folder: reachable on the host but beyond the drive.
  std::string outside = dirs_.make("outside");
  write_file(outside + "/secret.txt", "secret");
  dirs_.make("outside/sub");
  dirs_.make("c/REAL");
  write_file(dirs_.path("c/REAL/A.TXT"), "inside");
  fs::create_symlink(outside, dirs_.path("c/LINKDIR"));
  fs::create_symlink(outside + "/secret.txt", dirs_.path("c/LINK.TXT"));
  fs::create_symlink(dirs_.path("c/REAL/A.TXT"), dirs_.path("c/INLINK.TXT"));
  // Of the four links, two lead out of the drive and two stay inside it.
  fs::create_symlink(dirs_.path("c/REAL"), dirs_.path("c/INDIR"));
  // The mode is kept so the test can show that no attribute change went through LINK.TXT.
  auto before = fs::status(outside + "/secret.txt").permissions();

  struct Case {
    const char* what;
    std::function<int()> run;
    bool allowed;
  };
  FindRecord r;
  std::vector<Case> cases = {
      {"create over a link to a file outside", [] { return dos_create("C:\\LINK.TXT"); }, false},
      {"create through a folder link", [] { return dos_create("C:\\LINKDIR\\NEW.TXT"); }, false},
      {"create over a link that stays inside", [] { return dos_create("C:\\INLINK.TXT"); }, false},
      {"create below a folder link that stays inside", [] { return dos_create("C:\\INDIR\\B.TXT"); }, false},
      {"write through a link", [] { return dos_open("C:\\LINK.TXT", OpenAccess::write); }, false},
      {"write through a folder link", [] { return dos_open("C:\\LINKDIR\\SECRET.TXT", OpenAccess::read_write); }, false},
      {"read through a link out", [] { return dos_open("C:\\LINK.TXT", OpenAccess::read); }, false},
      {"read through a folder link out", [] { return dos_open("C:\\LINKDIR\\SECRET.TXT", OpenAccess::read); }, false},
      {"read through a link inside", [] { return dos_open("C:\\INLINK.TXT", OpenAccess::read); }, true},
      {"read through a folder link inside", [] { return dos_open("C:\\INDIR\\A.TXT", OpenAccess::read); }, true},
      {"make a folder through a folder link", [] { return dos_make_directory("C:\\LINKDIR\\NEWDIR"); }, false},
      {"delete through a folder link", [] { return dos_delete("C:\\LINKDIR\\SECRET.TXT"); }, false},
      {"make read-only through a link", [] { return dos_set_attributes("C:\\LINK.TXT", kAttrReadOnly); }, false},
      {"make read-only through a folder link", [] { return dos_set_attributes("C:\\LINKDIR\\SECRET.TXT", kAttrReadOnly); }, false},
      {"find a link out", [&] { return dos_find_first("C:\\LINK.TXT", 0, r); }, false},
      {"find in a folder link out", [&] { return dos_find_first("C:\\LINKDIR\\*.*", kAttrDirectory, r); }, false},
      {"find a link inside", [&] { return dos_find_first("C:\\INLINK.TXT", 0, r); }, true},
      {"change into a folder link out", [] { return dos_change_directory("C:\\LINKDIR") ? 0 : -1; }, false},
  };
  // A result of 0 or more counts as allowed, handles and successful searches alike; closing all
  // handles after each case keeps an allowed open from lasting into the next case.
  for (const Case& c : cases) {
    int result = c.run();
    EXPECT_EQ(result >= 0, c.allowed) << c.what;
    dos_close_all();
  }
  // After all cases, the target outside still has its bytes, its mode and exactly its two entries.
  EXPECT_EQ(read_file(outside + "/secret.txt"), std::vector<uint8_t>({'s', 'e', 'c', 'r', 'e', 't'}));
  EXPECT_EQ(fs::status(outside + "/secret.txt").permissions(), before);
  EXPECT_EQ(read_file(dirs_.path("c/REAL/A.TXT")).size(), 6u);
  std::set<std::string> outside_now;
  for (auto& e : fs::directory_iterator(outside)) outside_now.insert(e.path().filename().string());
  EXPECT_EQ(outside_now, (std::set<std::string>{"secret.txt", "sub"}));
  // No file appeared under REAL through the INDIR link.
  EXPECT_FALSE(file_exists(dirs_.path("c/REAL/B.TXT")));
}

TEST_F(PlatformFilesTest, AFolderThatAppearedMeanwhileIsMade) {
  FindRecord r;
  // This look-up can leave "not there" remembered for C:\SHARED.
  EXPECT_EQ(dos_find_first("C:\\SHARED", kAttrDirectory, r), -1);  // looked at: not there
  dirs_.make("c/SHARED");  // another install makes it
  // The folder made on the host meanwhile is accepted rather than reported as a failure, and so is
  // making it a second time.
  EXPECT_EQ(dos_make_directory("C:\\SHARED"), 0);
  EXPECT_EQ(dos_make_directory("C:\\SHARED"), 0);
  write_file(dirs_.path("c/PLAIN"), "x");
  EXPECT_EQ(dos_make_directory("C:\\PLAIN"), -1);  // a file of that name is no folder
  int h = dos_create("C:\\SHARED\\F.TXT");
  EXPECT_GE(h, 0);
}

// A host file without write bits is read-only to DOS, whoever runs the installer
// (root may write anything): it is neither truncated nor written, and keeps its mode.
TEST_F(PlatformFilesTest, ReadOnlyHostFilesAreNotWritten) {
  namespace fs = std::filesystem;
  write_file(dirs_.path("c/RO.TXT"), "keep");
  // The mode gives read bits only, 0444.
  fs::permissions(dirs_.path("c/RO.TXT"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(dos_create("C:\\RO.TXT"), -1);
  EXPECT_EQ(dos_open("C:\\RO.TXT", OpenAccess::write), -1);
  EXPECT_EQ(dos_open("C:\\RO.TXT", OpenAccess::read_write), -1);
  // Reading is still allowed; only writing is refused.
  EXPECT_GE(dos_open("C:\\RO.TXT", OpenAccess::read), 0);
  EXPECT_EQ(read_file(dirs_.path("c/RO.TXT")).size(), 4u);
  // Only the permission bits are compared, and they are unchanged.
  EXPECT_EQ(fs::status(dirs_.path("c/RO.TXT")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Clearing the attribute makes it writable again, as on DOS.
  EXPECT_EQ(dos_set_attributes("C:\\RO.TXT", 0), 0);
  EXPECT_GE(dos_create("C:\\RO.TXT"), 0);
}

TEST_F(PlatformFilesTest, PipesAndDevicesAreNotOpenedAsFiles) {
  // Opening a FIFO for reading blocks until a writer appears, so the Watchdog stays alive for the
  // whole test.
  Watchdog watchdog("opening a pipe");
  ASSERT_EQ(::mkfifo(dirs_.path("a/PIPE.ARJ").c_str(), 0600), 0);
  EXPECT_EQ(dos_open("A:\\PIPE.ARJ", OpenAccess::read), -1);
  EXPECT_EQ(dos_open("A:\\PIPE.ARJ", OpenAccess::write), -1);
  EXPECT_EQ(dos_create("A:\\PIPE.ARJ"), -1);
  SharedReader reader;
  // SharedReader refuses the pipe as well.
  EXPECT_FALSE(reader.open("A:\\PIPE.ARJ"));
}

// Twin host names (one name in two cases) are one DOS name, and every look-up
// takes the same one of them: the upper-case one.
TEST_F(PlatformFilesTest, TwinNamesResolveAlikeOnEveryPath) {
  write_file(dirs_.path("a/twin.txt"), "lower");
  // Only the upper-case twin holds 6 bytes ("UPPER!"), so the size tells which twin was taken.
  write_file(dirs_.path("a/TWIN.TXT"), "UPPER!");
  write_file(dirs_.path("a/Twin.txt"), "mixed");
  FindRecord r;
  ASSERT_EQ(dos_find_first("A:\\TWIN.*", 0, r), 0);
  EXPECT_STREQ(r.name, "TWIN.TXT");
  EXPECT_EQ(r.size, 6u);
  // The three twins are one DOS name and are reported once.
  EXPECT_EQ(dos_find_next(r), -1);  // reported once
  ASSERT_EQ(dos_find_first("A:\\twin.txt", 0, r), 0);
  EXPECT_EQ(r.size, 6u);
  // A mixed-case request still reads the upper-case twin's 6 bytes.
  int h = dos_open("A:\\Twin.Txt", OpenAccess::read);
  char buf[8] = {};
  EXPECT_EQ(dos_read(h, buf, sizeof buf), 6);
}

}  // namespace
}  // namespace kel::platform
