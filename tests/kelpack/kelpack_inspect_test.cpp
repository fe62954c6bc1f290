// kelpack list, test and extract against Debian's arj and 7-Zip on the same archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "archive_support.h"
#include "arj_builder.h"
#include "test_support.h"
#include "watchdog.h"

#include <sys/stat.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

// Every test runs the built binary through the shell, at a path fixed when the tests are built.
const std::string kKelpack = std::string(KEL_BINARY_DIR) + "/kelpack";

// `command -v` exits 0 only when the tool is found on PATH, and its output is thrown away so that
// only the status counts; tests that compare against a reference tool skip rather than fail when
// it is absent.
bool have(const char* tool) { return run_command(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }


TEST(KelpackInspect, ExtractWritesWhatArjWrites) {
  if (!have("arj")) GTEST_SKIP() << "arj is not installed";
  TempDirs dirs;
  // Each reference archive is extracted twice, once by kelpack and once by arj, into separate
  // fresh folders so that the two trees can be compared file by file.
  for (const char* name : {"m0.arj", "m1.arj", "m2.arj", "m3.arj", "m4.arj", "dos.arj", "vol.arj", "stored.arj"}) {
    std::string archive = reference_archives() + "/" + name;
    std::string ours = dirs.make(std::string("kel-") + name), theirs = dirs.make(std::string("arj-") + name);
    EXPECT_EQ(run_command(kKelpack + " extract " + archive + " " + ours + " >/dev/null"), 0) << name;
    // arj extracts into the current folder, hence the cd; -y answers its queries so that it never
    // waits for input.
    EXPECT_EQ(run_command("cd " + theirs + " && arj x -y -v " + archive + " >/dev/null"), 0) << name;
    EXPECT_EQ(tree_of(ours), tree_of(theirs)) << name;
    // Each of these archives holds four files, so two empty extractions cannot pass the comparison
    // above.
    EXPECT_EQ(tree_of(ours).size(), 4u) << name;
  }
}

TEST(KelpackInspect, TestAgreesWithSevenZipOnDamage) {
  if (!have("7zz")) GTEST_SKIP() << "7zz is not installed";
  TempDirs dirs;
  // The undamaged archive must first pass both tools, so that every later failure comes from the
  // flipped byte alone.
  std::string sound = reference_archives() + "/m1.arj";
  EXPECT_EQ(run_command(kKelpack + " test " + sound + " >/dev/null"), 0);
  EXPECT_EQ(run_command("7zz t " + sound + " >/dev/null 2>&1"), 0);
  std::vector<uint8_t> original = read_file(sound);
  // The bytes damaged lie at a third, a half and two thirds of the way in, and 200 bytes before
  // the end; a 3000-byte archive would be damaged at 1000, 1500, 2000 and 2800.
  for (size_t at : {original.size() / 3, original.size() / 2, original.size() * 2 / 3, original.size() - 200}) {
    std::vector<uint8_t> bytes = original;
    // XOR with the nonzero 0x5A always changes the byte, flipping four of its bits.
    bytes[at] ^= 0x5A;
    std::string damaged = dirs.path("damaged.arj");
    write_file(damaged, bytes);
    // kelpack runs twice: once to capture its text and once for its exit status with the output
    // discarded.
    std::string out = run_output(kKelpack + " test " + damaged);
    int ours = run_command(kKelpack + " test " + damaged + " >/dev/null");
    int theirs = run_command("7zz t " + damaged + " >/dev/null 2>&1");
    // kelpack must end with exactly 1, while 7zz only has to report some failure.
    EXPECT_EQ(ours, 1) << at;
    EXPECT_NE(theirs, 0) << at;
    // Which message appears depends on where the flipped byte lands, so any one of the three is
    // accepted.
    EXPECT_TRUE(out.find("CRC error!") != std::string::npos || out.find("Bad Huffman-Code") != std::string::npos ||
                out.find("damaged") != std::string::npos)
        << at << "\n" << out;
  }
}

TEST(KelpackInspect, ListShowsMembersAndTheComment) {
  // Comment lines are listed behind "| ", and member paths keep their DOS backslashes.
  std::string out = run_output(kKelpack + " list " + reference_archives() + "/comment.arj");
  EXPECT_NE(out.find("| #TITLE Demo"), std::string::npos) << out;
  EXPECT_NE(out.find("sub\\deep\\x.txt"), std::string::npos) << out;
  // A member split across volumes is listed with both the marker that it goes on and the marker
  // that it is continued.
  out = run_output(kKelpack + " list " + reference_archives() + "/vol.arj");
  EXPECT_NE(out.find("(continues on the next volume)"), std::string::npos) << out;
  EXPECT_NE(out.find("(continued)"), std::string::npos) << out;
}

// Each member's DOS date and time, as kelpack create took them from the file
// (DOS keeps even seconds); an image lists one line per program.
TEST(KelpackInspect, ListShowsMemberDatesAndAnImagesPrograms) {
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  const struct {
    const char* name;
    const char* touched;
    const char* shown;
  } dates[] = {
      {"OLD.TXT", "1980-01-01 00:00:00", "1980-01-01 00:00:00"},
      {"ODD.TXT", "2001-02-03 04:05:07", "2001-02-03 04:05:06"},
      {"LATE.TXT", "2099-12-31 23:59:58", "2099-12-31 23:59:58"},
  };
  for (const auto& d : dates) {
    write_file(tree + "/" + d.name, std::string(d.name));
    // The trailing Z makes touch read the time as UTC; ODD.TXT's 07 seconds is expected to show as
    // 06 because DOS stores only even seconds.
    ASSERT_EQ(run_command("TZ=UTC touch -d '" + std::string(d.touched) + "Z' " + tree + "/" + d.name), 0);
  }
  std::string game = dirs.path("GAME.ARJ"), tool = dirs.path("TOOL.ARJ");
  // With TZ=UTC kelpack converts the file times in UTC as well, so the DOS time it stores equals
  // the time that was touched.
  ASSERT_EQ(run_command("TZ=UTC " + kKelpack + " create " + game + " " + tree + " 2>/dev/null"), 0);
  std::string out = run_output(kKelpack + " list " + game);
  // Each member line is expected to read date, time, two spaces, "bin", two spaces, name.
  for (const auto& d : dates) EXPECT_NE(out.find(std::string(d.shown) + "  bin  " + d.name), std::string::npos) << out;

  write_file(dirs.path("game.scr"), "#TITLE The Game\n#DIR GAME\n");
  write_file(dirs.path("tool.scr"), "#PRGDIR D:\\APPS\n#DIR TOOL\n");  // no title: the archive's name stands for it
  // GAME.ARJ is made again, this time with an install script, over the archive listed above.
  ASSERT_EQ(run_command(kKelpack + " create --script " + dirs.path("game.scr") + " " + game + " " + tree), 0);
  ASSERT_EQ(run_command(kKelpack + " create --script " + dirs.path("tool.scr") + " " + tool + " " + tree), 0);
  std::string image = dirs.path("SETUP.EXE");
  ASSERT_EQ(run_command(kKelpack + " image --output " + image + " " + game + " " + tool + " >/dev/null"), 0);
  out = run_output(kKelpack + " list " + image);
  // The sizes are read after both creates, so the regexes carry the archives' real byte counts.
  std::string game_size = std::to_string(fs::file_size(game)), tool_size = std::to_string(fs::file_size(tool));
  std::regex game_line("\\n +The Game +GAME\\.ARJ +" + game_size + " +C:\\\\KEL\\\\GAME\\\\\n");
  std::regex tool_line("\\n +TOOL\\.ARJ +TOOL\\.ARJ +" + tool_size + " +D:\\\\APPS\\\\TOOL\\\\\n");
  EXPECT_TRUE(std::regex_search(out, game_line)) << out;
  EXPECT_TRUE(std::regex_search(out, tool_line)) << out;
}

// A name's code page 437 characters reach the terminal as UTF-8 (raw, 0x9B would
// start an escape sequence on an 8-bit terminal), its control bytes as '?'.
TEST(KelpackInspect, ListShowsCodePage437NamesAsUtf8) {
  TempDirs dirs;
  std::string archive = dirs.path("NAMES.ARJ");
  // The first name holds the code page 437 bytes 0x9B and 0x80; the second holds ESC followed by a
  // screen-clear sequence.
  write_file(archive, build_arj({stored_member("\x9b\x80.TXT", {'a'}), stored_member("A\x1b[2J", {'b'})}, "#DIR X"));
  std::string out = run_output(kKelpack + " list " + archive);
  // In code page 437, 0x9B is U+00A2 and 0x80 is U+00C7.
  EXPECT_NE(out.find("\u00a2\u00c7.TXT"), std::string::npos) << out;
  EXPECT_NE(out.find("A?[2J"), std::string::npos) << out;
  // Neither raw byte may reach the output at all.
  EXPECT_EQ(out.find('\x9b'), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
}

TEST(KelpackInspect, UsageErrorsAndHelp) {
  int status = 0;
  EXPECT_NE(run_output(kKelpack + " --help", &status).find("Usage: kelpack"), std::string::npos);
  EXPECT_EQ(status, 0);
  EXPECT_NE(run_output(kKelpack + " --version", &status).find("kelpack (kel)"), std::string::npos);
  EXPECT_EQ(status, 0);
  // An unknown command and a missing operand are usage errors with status 2, while an archive that
  // cannot be opened is a failure with status 1.
  EXPECT_EQ(run_command(kKelpack + " frobnicate 2>/dev/null"), 2);
  EXPECT_EQ(run_command(kKelpack + " test 2>/dev/null"), 2);
  EXPECT_EQ(run_command(kKelpack + " test /nonexistent/x.arj >/dev/null 2>&1"), 1);
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// A pipe named as an archive is refused at once, never waited on.
TEST(KelpackInspect, APipeIsRefusedNotWaitedOn) {
  Watchdog watchdog("kelpack on a pipe");
  TempDirs dirs;
  std::string pipe = dirs.path("PIPE.ARJ");
  // Opening a FIFO that has no writer blocks the reader, so a kelpack that opened it like a file
  // would hang here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // All four reading paths are covered, the threaded test among them.
  for (const std::string& command : {"list " + pipe, "test " + pipe, "test --threads 2 " + pipe,
                                    "extract " + pipe + " " + dirs.make("out")}) {
    int status = -1;
    std::string out = run_output(kKelpack + " " + command + " 2>&1", &status);
    EXPECT_EQ(status, 1) << command << ": " << out;
  }
}

}  // namespace
}  // namespace kel
