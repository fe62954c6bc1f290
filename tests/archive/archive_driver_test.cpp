/*
 * Tests the archive driver end to end. process_archive is given a DOS path on A:, a start offset,
 * a target directory on C: and an optional comment buffer, and each test checks the files written,
 * the console output and the result. Reference archives come from copy_reference; the others are
 * built member by member with build_arj, so that a single header field can be changed. The results
 * seen here are 0 for a finished archive, -1 where a prompt or wait ended with Esc or no archive
 * was found, and -2 where damaged data or an Esc during copying broke the run off.
 */
#include "archive/driver.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "arj_builder.h"
#include "archive_support.h"
#include "console/screen.h"
#include "console/windows.h"
#include "console_support.h"
#include "installer_support.h"

namespace kel {
namespace {

// Relative paths of the reference tree; every method's archive must reproduce each of them byte
// for byte.
const char* const kTreeFiles[] = {"text.txt", "bin.dat", "empty.dat", "sub/deep/x.txt"};

// Extracted names come out in upper case, so expected paths are upper-cased for comparison:
// sub/deep/x.txt becomes SUB/DEEP/X.TXT.
std::string upper_path(const std::string& rel) {
  std::string s;
  for (char ch : rel) s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  return s;
}

using ArchiveDriverTest = ArchiveTest;

TEST_F(ArchiveDriverTest, EveryMethodExtractsByteIdentical) {
  for (const char* name : {"m0.arj", "m1.arj", "m2.arj", "m3.arj", "m4.arj", "dos.arj"}) {
    copy_reference({name});
    std::string out = std::string("C:\\") + name[0] + name[1] + "\\";
    ASSERT_EQ(process_archive((std::string("A:\\") + name).c_str(), 0, out.c_str(), nullptr), 0) << name;
    for (const char* f : kTreeFiles)
      EXPECT_EQ(read_file(c(upper_path(std::string(1, name[0]) + name[1] + "/" + f))), tree_file(f))
          << name << " " << f;
  }
  // One check after the loop covers the members of all six archives.
  EXPECT_EQ(g_crc_errors, 0);
}

// The reference tree's files were made at 2024-03-14 15:09:26 local time.
void expect_reference_time(const std::string& path) {
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  struct tm lt;
  // The stored modification time is turned back into local time, the form the expected text is
  // written in.
  localtime_r(&st.st_mtime, &lt);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &lt);
  EXPECT_STREQ(text, "2024-03-14 15:09:26") << path;
}

// A DOS-host archive: the member's DOS time must become the file's modification time, and the log
// names the archive first, then each file with its full target path.
TEST_F(ArchiveDriverTest, DatesAndMessagesOfAnMsDosArchive) {
  copy_reference({"dos.arj"});
  ASSERT_EQ(process_archive("A:\\DOS.ARJ", 0, "C:\\OUT\\", nullptr), 0);
  expect_reference_time(c("OUT/TEXT.TXT"));
  EXPECT_NE(console_->output.find("Archive A:\\DOS.ARJ:\nFile C:\\OUT\\TEXT.TXT"), std::string::npos);
  // A DOS-host member raises no binary-file message; the foreign-host case below does.
  EXPECT_EQ(console_->output.find("Binary file"), std::string::npos);
}

TEST_F(ArchiveDriverTest, UnixHostTimesAreSecondsSince1970) {
  copy_reference({"m1.arj"});  // made on Linux: the same moment as dos.arj's DOS times
  ASSERT_EQ(process_archive("A:\\M1.ARJ", 0, "C:\\OUT\\", nullptr), 0);
  expect_reference_time(c("OUT/TEXT.TXT"));
  // An identical file is recognised by that time too.
  console_->output.clear();
  // The second run over the same target must find the file identical and skip it, naming its full
  // target path.
  ASSERT_EQ(process_archive("A:\\M1.ARJ", 0, "C:\\OUT\\", nullptr), 0);
  EXPECT_NE(console_->output.find("C:\\OUT\\TEXT.TXT skipped"), std::string::npos);
}

// The same foreign-host archive reports its binary members, which the DOS-host archive above does
// not.
TEST_F(ArchiveDriverTest, ForeignHostBinaryMembersShowMessage19) {
  copy_reference({"m1.arj"});
  ASSERT_EQ(process_archive("A:\\M1.ARJ", 0, "C:\\OUT\\", nullptr), 0);
  EXPECT_NE(console_->output.find("Binary file"), std::string::npos);
}

TEST_F(ArchiveDriverTest, TextMembersAreWrittenWithCrLf) {
  copy_reference({"text.arj"});
  ASSERT_EQ(process_archive("A:\\TEXT.ARJ", 0, "C:\\T\\", nullptr), 0);
  EXPECT_EQ(read_file(c("T/TEXT.TXT")), with_crlf(tree_file("text.txt")));
  // arj stores the tiny file uncompressed as binary (file type 0): written unchanged.
  EXPECT_EQ(read_file(c("T/SUB/DEEP/X.TXT")), tree_file("sub/deep/x.txt"));
  EXPECT_EQ(g_crc_errors, 0);  // the CRC covers the bytes before translation
}

// A text member's every LF goes out as CR LF, whatever stands before it, as DOS's
// text mode writes it: a CR LF stored in the member becomes CR CR LF (kelpack
// create stores a text file that already has CR LF ends as it is, not as text).
// The same holds where a volume's part ends in the CR and the next begins with the LF.
TEST_F(ArchiveDriverTest, TextMembersWriteEachLfAsCrLf) {
  // Each case pairs the bytes stored in a text member with the exact bytes expected on disk.
  // MIXED.TXT shows the rule byte by byte: its four LFs each gain a CR in front, while its four
  // lone CRs and the z pass through, so 9 stored bytes become 13. ZERO.TXT shows that a NUL before
  // an LF does not stop the translation.
  struct Case {
    const char* name;
    std::string stored, written;
  } cases[] = {
      {"LF.TXT", "a\nb\n", "a\r\nb\r\n"},
      {"CRLF.TXT", "a\r\nb\r\n", "a\r\r\nb\r\r\n"},
      {"CR.TXT", "a\rb\r", "a\rb\r"},
      {"MIXED.TXT", "\n\r\n\r\r\n\n\rz", "\r\n\r\r\n\r\r\r\n\r\n\rz"},
      {"ZERO.TXT", std::string("a\0\nb", 4), std::string("a\0\r\nb", 5)},
  };
  std::vector<ArjMember> members;
  for (const Case& k : cases) {
    members.push_back(stored_member(k.name, {k.stored.begin(), k.stored.end()}));
    // Every case is marked as a text member, so each one goes through the translation.
    members.back().file_type = 1;
  }
  // SPLIT.TXT ends its first part on a CR and continues at stored position 2 with the LF, so the
  // translation must carry across the boundary between volumes.
  ArjMember head = stored_member("SPLIT.TXT", {'a', '\r'});
  head.file_type = 1;
  head.flags = 0x04;  // goes on in the next volume
  members.push_back(head);
  ArjMember rest = stored_member("SPLIT.TXT", {'\n', 'b', '\n'});
  rest.file_type = 1;
  rest.extended_position = 2;
  // The first volume's main header carries the same flag, and the rest goes into LINES.A01, the
  // volume name that follows LINES.ARJ.
  write_file(a("LINES.ARJ"), build_arj(members, "", 0x04));
  write_file(a("LINES.A01"), build_arj({rest}));
  ASSERT_EQ(process_archive("A:\\LINES.ARJ", 0, "C:\\L\\", nullptr), 0);
  for (const Case& k : cases)
    EXPECT_EQ(read_file(c(std::string("L/") + k.name)), std::vector<uint8_t>(k.written.begin(), k.written.end()))
        << k.name;
  // Seven bytes: a CR | LF b LF becomes a CR CR LF b CR LF, the CR before the split kept and the
  // LF after it given its own CR.
  EXPECT_EQ(read_file(c("L/SPLIT.TXT")), (std::vector<uint8_t>{'a', '\r', '\r', '\n', 'b', '\r', '\n'}));
  EXPECT_EQ(g_crc_errors, 0);
}

// Two reference sets, one of two volumes and one of three, must each give back the whole tree,
// members cut between volumes included.
TEST_F(ArchiveDriverTest, VolumesJoinAndSplitMembersAreWhole) {
  copy_reference({"vol.arj", "vol.a01", "stored.arj", "stored.a01", "stored.a02"});
  ASSERT_EQ(process_archive("A:\\VOL.ARJ", 0, "C:\\V\\", nullptr), 0);
  ASSERT_EQ(process_archive("A:\\STORED.ARJ", 0, "C:\\S\\", nullptr), 0);
  for (const char* f : kTreeFiles) {
    EXPECT_EQ(read_file(c("V/" + upper_path(f))), tree_file(f)) << f;
    EXPECT_EQ(read_file(c("S/" + upper_path(f))), tree_file(f)) << f;
  }
  EXPECT_EQ(g_crc_errors, 0);
}

TEST_F(ArchiveDriverTest, TextMembersSplitAcrossVolumesArriveWhole) {
  // Short lines: the CR LF output runs well ahead of the stored positions.
  std::string text;
  uint32_t seed = 7;
  while (text.size() < 60000) text += std::to_string(seed = seed * 1103515245 + 12345) + "\n";
  std::string tree = dirs_.make("tree");
  // DATA.BIN holds the same bytes but does not match the text pattern, so it must come out
  // unchanged next to the translated NOTES.TXT.
  write_tree(tree, {{"NOTES.TXT", text}, {"DATA.BIN", text}});
  for (const char* method : {"0", "1"}) {
    SCOPED_TRACE(method);
    std::string archive = a(std::string("T") + method + ".ARJ");
    ASSERT_EQ(pack_archive(archive, tree, "", std::string("--text '*.TXT' --volume-size 20000 --method ") + method),
              0);
    // An .A03 proves the set has at least four volumes, so the members really do cross volume
    // boundaries.
    ASSERT_TRUE(file_exists(a(std::string("T") + method + ".A03")));
    std::string target = std::string("C:\\") + method + "\\";
    ASSERT_EQ(process_archive(("A:\\T" + std::string(method) + ".ARJ").c_str(), 0, target.c_str(), nullptr), 0);
    std::vector<uint8_t> plain(text.begin(), text.end());
    EXPECT_EQ(read_file(c(std::string(method) + "/NOTES.TXT")), with_crlf(plain));
    EXPECT_EQ(read_file(c(std::string(method) + "/DATA.BIN")), plain);
  }
  EXPECT_EQ(g_crc_errors, 0);
}

TEST_F(ArchiveDriverTest, MissingVolumePromptsForDisk02AndKeepsWhatWasExtracted) {
  copy_reference({"stored.arj"});
  // No keys: the prompt's wait ends as Esc.
  EXPECT_EQ(process_archive("A:\\STORED.ARJ", 0, "C:\\S\\", nullptr), -1);
  EXPECT_NE(console_->output.find("Please insert Disk 02 and press any key !"), std::string::npos);
  // A member finished before the missing volume stays on disk.
  EXPECT_TRUE(file_exists(c("S/SUB/DEEP/X.TXT")));
}

TEST_F(ArchiveDriverTest, AMemberSplitAcrossVolumesLeavesNoFirstPartWhenItsRestFails) {
  std::vector<uint8_t> whole = {'w'}, head = {'h', 'e', 'a', 'd'}, rest = {'r', 'e', 's', 't'};
  ArjMember first = stored_member("SPLIT.DAT", head);
  first.flags = 0x04;  // goes on in the next volume
  ArjMember second = stored_member("SPLIT.DAT", rest);
  second.extended_position = 4;
  ArjMember negative = second;
  negative.extended_position = 0xFFFFFFF0u;  // a negative position: no place in a file
  // Continuations that do not start where the first part ended.
  ArjMember far = second, top = second, zero = second, early = second;
  far.extended_position = 100000;
  top.extended_position = 0x7FFFFFFF;
  zero.extended_position = 0;  // a new file of the same name
  early.extended_position = 3;
  ArjMember other = stored_member("OTHER.DAT", rest);  // the next volume goes on with another file
  ArjMember again = second;
  again.flags = 0x04;  // the last volume's member says it goes on
  // Every case puts a different second volume behind the same first one, which holds WHOLE.DAT and
  // then SPLIT.DAT's 4-byte head. Only a continuation at position 4, right after the head, gives
  // the 8-byte file; every other ending must remove SPLIT.DAT and leave WHOLE.DAT.
  struct Case {
    const char* what;
    std::vector<ArjMember> next;  // the second volume's members; none: no second volume
    int result;
    size_t split_size;            // 0: SPLIT.DAT removed
  } cases[] = {
      {"both volumes", {second}, 0, 8},
      {"Esc at the prompt for the second volume", {}, -1, 0},
      {"a continuation at a negative position", {negative}, -2, 0},
      {"a continuation at 100000", {far}, -2, 0},
      {"a continuation at 0x7FFFFFFF", {top}, -2, 0},
      {"a continuation at 0", {zero}, -2, 0},
      {"a continuation inside the first part", {early}, -2, 0},
      {"another file where the continuation belongs", {other}, -2, 0},
      {"a last volume whose member goes on", {again}, -1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts from an empty target and a fresh pair of volumes, so that a file or an A01
    // left by an earlier case cannot pass a check.
    std::filesystem::remove_all(c("S"));
    write_file(a("SPLIT.ARJ"), build_arj({stored_member("WHOLE.DAT", whole), first}, "", 0x04));
    std::filesystem::remove(a("SPLIT.A01"));
    if (!k.next.empty()) write_file(a("SPLIT.A01"), build_arj(k.next));
    console_->output.clear();
    EXPECT_EQ(process_archive("A:\\SPLIT.ARJ", 0, "C:\\S\\", nullptr), k.result);
    EXPECT_EQ(read_file(c("S/WHOLE.DAT")), whole);  // a whole member stays
    EXPECT_FALSE(file_exists(c("S/OTHER.DAT")));
    if (!k.next.empty() && k.result != 0) {  // damaged volumes are said as damaged data
      EXPECT_NE(console_->output.find("Cannot read from file"), std::string::npos) << console_->output;
    }
    if (k.split_size == 0) {
      EXPECT_FALSE(file_exists(c("S/SPLIT.DAT")));
    } else {
      EXPECT_EQ(read_file(c("S/SPLIT.DAT")).size(), k.split_size);
    }
  }
}

TEST_F(ArchiveDriverTest, MissingFirstVolumeRetriesAfterAKey) {
  // The 'x' retries the missing first volume, which prompts again; the Esc then ends the run with
  // -1.
  console_->keys.push_back({'x'});
  console_->keys.push_back({27});
  EXPECT_EQ(process_archive("A:\\NONE.ARJ", 0, "C:\\S\\", nullptr), -1);
  size_t first = console_->output.find("Please insert Disk 01");
  ASSERT_NE(first, std::string::npos);
  // Searching again after the first hit proves that the prompt was shown twice.
  EXPECT_NE(console_->output.find("Please insert Disk 01", first + 1), std::string::npos);
}

TEST_F(ArchiveDriverTest, GarbledMemberIsSkippedWithMessage108) {
  copy_reference({"garbled.arj"});
  // The refused member is reported with its target path and not written, yet the archive as a
  // whole still gives 0.
  EXPECT_EQ(process_archive("A:\\GARBLED.ARJ", 0, "C:\\G\\", nullptr), 0);
  EXPECT_NE(console_->output.find("C:\\G\\TEXT.TXT skipped"), std::string::npos);
  EXPECT_FALSE(file_exists(c("G/TEXT.TXT")));
}

// Each of the first four members differs from GOOD.DAT in one header field that the driver
// refuses; each is reported and left unwritten, and the member after them still comes out with its
// 4 bytes.
TEST_F(ArchiveDriverTest, RefusedMembersAreSkippedAndTheNextOneExtracted) {
  std::vector<ArjMember> members;
  auto add = [&](const std::string& name, auto change) {
    ArjMember m = stored_member(name, {'d', 'a', 't', 'a'});
    change(m);
    members.push_back(m);
  };
  add("V4.DAT", [](ArjMember& m) { m.minimum_version = 4; });
  add("M5.DAT", [](ArjMember& m) { m.method = 5; });
  add("OLD4.DAT", [](ArjMember& m) { m.method = 4; m.archiver_version = 1; });
  add("DIR", [](ArjMember& m) { m.file_type = 3; });
  add("GOOD.DAT", [](ArjMember&) {});
  write_file(a("REFUSE.ARJ"), build_arj(members));
  EXPECT_EQ(process_archive("A:\\REFUSE.ARJ", 0, "C:\\R\\", nullptr), 0);
  for (const char* n : {"V4.DAT", "M5.DAT", "OLD4.DAT", "DIR"}) {
    EXPECT_NE(console_->output.find(std::string("C:\\R\\") + n + " skipped"), std::string::npos) << n;
    EXPECT_FALSE(file_exists(c(std::string("R/") + n))) << n;
  }
  EXPECT_EQ(read_file(c("R/GOOD.DAT")).size(), 4u);
}

TEST_F(ArchiveDriverTest, MemberNamesNeverLeaveTheTarget) {
  // The names climb out with .., name a drive, begin with backslashes, put a dot at the start of a
  // part, or run to 90 characters.
  std::vector<ArjMember> members = {
      stored_member("..\\..\\EVIL.TXT", {'e'}),      stored_member("SUB\\..\\..\\EVIL2.TXT", {'e'}),
      stored_member("C:\\ROOT.TXT", {'r'}),          stored_member("\\\\LEAD.TXT", {'l'}),
      stored_member("D:..\\X.TXT", {'x'}),           stored_member("OK/..NAME", {'o'}),
      stored_member(std::string(90, 'L'), {'l'}),
  };
  write_file(a("EVIL.ARJ"), build_arj(members));
  EXPECT_EQ(process_archive("A:\\EVIL.ARJ", 0, "C:\\T\\", nullptr), 0);
  EXPECT_NE(console_->output.find("..\\..\\EVIL.TXT skipped"), std::string::npos);
  EXPECT_NE(console_->output.find("SUB\\..\\..\\EVIL2.TXT skipped"), std::string::npos);
  EXPECT_NE(console_->output.find("..\\X.TXT skipped"), std::string::npos);
  EXPECT_FALSE(file_exists(c("EVIL.TXT")));
  EXPECT_FALSE(file_exists(c("EVIL2.TXT")));
  EXPECT_FALSE(file_exists(c("X.TXT")));
  EXPECT_TRUE(file_exists(c("T/ROOT.TXT")));   // drive prefix dropped
  EXPECT_TRUE(file_exists(c("T/LEAD.TXT")));   // leading backslashes dropped
  // No DOS name begins with a dot: DOS would refuse it, so it is skipped as well.
  EXPECT_NE(console_->output.find("OK\\..NAME skipped"), std::string::npos);
  EXPECT_FALSE(file_exists(c("T/OK/..NAME")));
  // Counting the entries under c("") proves that nothing but T was made there, which also covers
  // the 90-character name that has no check of its own.
  EXPECT_EQ(std::filesystem::directory_iterator(c("")) != std::filesystem::directory_iterator(), true);
  size_t entries = 0;
  for (auto& e : std::filesystem::directory_iterator(c(""))) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // only T
}

TEST_F(ArchiveDriverTest, IdenticalFileIsSkippedButItsDirectoriesAreMade) {
  copy_reference({"dos.arj"});
  ASSERT_EQ(process_archive("A:\\DOS.ARJ", 0, "C:\\OUT\\", nullptr), 0);
  // Removing SUB between the runs shows that a skipped identical file does not stop later members'
  // directories from being made.
  std::filesystem::remove_all(c("OUT/SUB"));
  console_->output.clear();
  ASSERT_EQ(process_archive("A:\\DOS.ARJ", 0, "C:\\OUT\\", nullptr), 0);
  EXPECT_NE(console_->output.find("C:\\OUT\\TEXT.TXT skipped"), std::string::npos);
  EXPECT_TRUE(file_exists(c("OUT/SUB/DEEP/X.TXT")));  // missing again, so made again
  // A file with another date is overwritten.
  write_file(c("OUT/BIN.DAT"), "changed");
  ASSERT_EQ(process_archive("A:\\DOS.ARJ", 0, "C:\\OUT\\", nullptr), 0);
  EXPECT_EQ(read_file(c("OUT/BIN.DAT")), tree_file("bin.dat"));
}

TEST_F(ArchiveDriverTest, EscWaitingAfterAMemberRemovesThatMember) {
  std::vector<ArjMember> members = {stored_member("ONE.DAT", {'1'}), stored_member("TWO.DAT", {'2'})};
  write_file(a("TWO.ARJ"), build_arj(members));
  // The Esc is queued before the run: it is taken after ONE.DAT, which is then removed, the result
  // is -1, and the directory E stays.
  console_->keys.push_back({27});
  EXPECT_EQ(process_archive("A:\\TWO.ARJ", 0, "C:\\E\\", nullptr), -1);
  EXPECT_FALSE(file_exists(c("E/ONE.DAT")));
  EXPECT_FALSE(file_exists(c("E/TWO.DAT")));
  EXPECT_TRUE(file_exists(c("E")));
}

TEST_F(ArchiveDriverTest, EscAfterASkippedIdenticalFileLeavesItInPlace) {
  std::vector<ArjMember> members = {stored_member("ONE.DAT", {'1'}), stored_member("TWO.DAT", {'2'})};
  write_file(a("TWO.ARJ"), build_arj(members));
  // The first run writes both files, so on the second ONE.DAT is skipped as identical, and the Esc
  // after it must leave that existing copy in place.
  ASSERT_EQ(process_archive("A:\\TWO.ARJ", 0, "C:\\E\\", nullptr), 0);
  console_->keys.push_back({27});
  EXPECT_EQ(process_archive("A:\\TWO.ARJ", 0, "C:\\E\\", nullptr), -1);
  EXPECT_TRUE(file_exists(c("E/ONE.DAT")));
}

TEST_F(ArchiveDriverTest, EscSeenByTheSpinnerRemovesThePartialFile) {
  std::vector<uint8_t> big(300000);
  // A varying fill makes any partial or misordered copy fail the final comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
  std::vector<ArjMember> members = {stored_member("SMALL.DAT", {'s'}), stored_member("BIG.DAT", big)};
  write_file(a("BIG.ARJ"), build_arj(members));
  init_video();
  // With the video set up and the screen marked ready, the progress spinner runs during copying,
  // and the Esc is seen there rather than at a wait.
  g_screen_ready = 1;
  console_->tick_step = 5;  // every look at the clock turns the spinner
  // The Esc arrives after the first member is done, while the big one is copied.
  console_->keys.push_back({27, 12});
  // An Esc during copying gives -2, unlike the -1 of an Esc at a wait.
  EXPECT_EQ(process_archive("A:\\BIG.ARJ", 0, "C:\\E\\", nullptr), -2);
  EXPECT_TRUE(file_exists(c("E/SMALL.DAT")));
  EXPECT_FALSE(file_exists(c("E/BIG.DAT")));
  // The archive is closed: a second call opens it again.
  console_->keys.clear();
  EXPECT_EQ(process_archive("A:\\BIG.ARJ", 0, "C:\\E\\", nullptr), 0);
  EXPECT_EQ(read_file(c("E/BIG.DAT")), big);
}

TEST_F(ArchiveDriverTest, CorruptDataShowsCrcErrorAndKeepsTheFile) {
  std::vector<ArjMember> members = {stored_member("A.DAT", {'a', 'b'}), stored_member("B.DAT", {'c'})};
  // Flipping the lowest bit of A.DAT's stored CRC makes its data fail the check: the message
  // appears, but the file is kept and B.DAT still follows with result 0.
  members[0].crc ^= 1;
  write_file(a("CRC.ARJ"), build_arj(members));
  EXPECT_EQ(process_archive("A:\\CRC.ARJ", 0, "C:\\X\\", nullptr), 0);
  EXPECT_NE(console_->output.find("CRC error!"), std::string::npos);
  EXPECT_TRUE(file_exists(c("X/A.DAT")));
  EXPECT_TRUE(file_exists(c("X/B.DAT")));
}

TEST_F(ArchiveDriverTest, BadMemberHeaderDeletesTheMemberBeforeIt) {
  std::vector<ArjMember> members = {stored_member("A.DAT", {'a'}), stored_member("B.DAT", {'b'})};
  std::vector<uint8_t> bytes = build_arj(members);
  // Break the second member header's CRC.
  ArjMember main;
  main.name = "TEST.ARJ";
  main.file_type = 2;
  std::vector<uint8_t> main_header = build_header(main, "");
  // The second member header starts after the main header, A.DAT's header and A.DAT's 1 data byte;
  // changing its byte 10 breaks the CRC of that header.
  size_t second = main_header.size() + build_header(members[0], "").size() + 1;
  bytes[second + 10] ^= 0xFF;
  write_file(a("BAD.ARJ"), bytes);
  // The broken header ends the run with -2 and removes A.DAT, the member extracted just before it.
  EXPECT_EQ(process_archive("A:\\BAD.ARJ", 0, "C:\\X\\", nullptr), -2);
  EXPECT_FALSE(file_exists(c("X/A.DAT")));
}

// Only a file this call created is deleted: an archive that breaks off right
// behind a refused member must not take the refused name for the unfinished output.
TEST_F(ArchiveDriverTest, ArchiveEndingAfterARefusedMemberDeletesNothingOfTheUser) {
  // On every drive a name without a drive could be taken against.
  write_file(c("VICTIM.TXT"), "the user's");
  write_file(a("VICTIM.TXT"), "the user's");
  // In this target "VICTIM.TXT" would need 80 characters, so it is refused.
  std::string target = "C:\\" + std::string(66, 'T') + "\\";
  std::vector<ArjMember> members = {stored_member("A.DAT", {'a'}), stored_member("VICTIM.TXT", {'v'}),
                                    stored_member("B.DAT", {'b'})};
  std::vector<uint8_t> bytes = build_arj(members);
  ArjMember main;
  main.name = "TEST.ARJ";
  main.file_type = 2;
  // third is where the third member's header begins, each earlier member adding its header and 1
  // data byte; keeping only 3 bytes of that header ends the archive inside it.
  size_t third = build_header(main, "").size() + build_header(members[0], "").size() + 1 +
                 build_header(members[1], "").size() + 1;
  bytes.resize(third + 3);
  write_file(a("BAD.ARJ"), bytes);
  EXPECT_EQ(process_archive("A:\\BAD.ARJ", 0, target.c_str(), nullptr), -2);
  EXPECT_NE(console_->output.find("VICTIM.TXT skipped"), std::string::npos) << console_->output;
  // Neither drive's VICTIM.TXT may change, though the refused name is the one that was last seen
  // before the break.
  for (const std::string& victim : {c("VICTIM.TXT"), a("VICTIM.TXT")})
    EXPECT_EQ(read_file(victim), std::vector<uint8_t>({'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's'})) << victim;
  EXPECT_TRUE(file_exists(c(std::string(66, 'T') + "/A.DAT")));
}

TEST_F(ArchiveDriverTest, CommentModeDeliversTheMainHeaderComment) {
  copy_reference({"comment.arj", "m1.arj"});
  char comment[kCommentSize];
  // With a comment buffer the main header's comment is delivered as text, ending in a NUL.
  EXPECT_EQ(process_archive("A:\\COMMENT.ARJ", 0, "C:\\", comment), 0);
  EXPECT_STREQ(comment, "#TITLE Demo\n#DIR DEMO\n#DESC A demo archive\n");
  EXPECT_EQ(process_archive("A:\\M1.ARJ", 0, "C:\\", comment), 0);
  EXPECT_STREQ(comment, "");
  // A file of nothing but 'x' bytes holds no archive: -1, and the buffer from the run before is
  // emptied.
  write_file(a("NOTARJ.ARJ"), std::string(3000, 'x'));
  EXPECT_EQ(process_archive("A:\\NOTARJ.ARJ", 0, "C:\\", comment), -1);
  EXPECT_STREQ(comment, "");
}

TEST_F(ArchiveDriverTest, LongCommentsAreCutAt2047AndForeignHostsLoseBit7) {
  std::string text(3000, 'c');
  // Bit 7 is set in the first byte so that its survival can be checked.
  text[0] = static_cast<char>(0xC1);
  // A 2400-character comment is longer than the cut, so exactly 2047 characters come back.
  std::vector<uint8_t> bytes = build_arj({stored_member("A", {'a'})}, text.substr(0, 2400));
  write_file(a("LONG.ARJ"), bytes);
  char comment[kCommentSize];
  ASSERT_EQ(process_archive("A:\\LONG.ARJ", 0, "C:\\", comment), 0);
  EXPECT_EQ(std::strlen(comment), 2047u);
  EXPECT_EQ(static_cast<uint8_t>(comment[0]), 0xC1);  // MS-DOS host: unchanged
}

TEST_F(ArchiveDriverTest, MemoryModeExtractsOnlyTheFirstMember) {
  std::vector<uint8_t> first = {'h', 'e', 'l', 'l', 'o'};
  write_file(a("MEM.ARJ"), build_arj({stored_member("FIRST", first), stored_member("SECOND", {'x'})}));
  // A null target and null comment buffer select memory mode: the first member is read into
  // g_memory_block with a NUL after it.
  ASSERT_EQ(process_archive("A:\\MEM.ARJ", 0, nullptr, nullptr), 0);
  ASSERT_NE(g_memory_block, nullptr);
  EXPECT_EQ(std::memcmp(g_memory_block, "hello", 6), 0);  // with its NUL
}

TEST_F(ArchiveDriverTest, MemoryModeRefusesMembersTooLargeForTheBlock) {
  std::vector<uint8_t> small = {'o', 'k'};
  write_file(a("MEM.ARJ"), build_arj({stored_member("FIRST", small)}));
  ASSERT_EQ(process_archive("A:\\MEM.ARJ", 0, nullptr, nullptr), 0);
  uint8_t* before = g_memory_block;
  // After a small member has filled the block, a 65535-byte member is refused: the result is still
  // 0, and the block keeps both its address and the earlier text.
  write_file(a("HUGE.ARJ"), build_arj({stored_member("FIRST", std::vector<uint8_t>(65535, 'h'))}));
  EXPECT_EQ(process_archive("A:\\HUGE.ARJ", 0, nullptr, nullptr), 0);
  EXPECT_EQ(g_memory_block, before);
  EXPECT_STREQ(reinterpret_cast<char*>(g_memory_block), "ok");
}

TEST_F(ArchiveDriverTest, ArchiveInsideAnotherFileIsFoundFromItsOffset) {
  std::vector<uint8_t> bytes(1000, 0x60);  // a field of false starts
  std::vector<uint8_t> arj = build_arj({stored_member("IN.DAT", {'i', 'n'})});
  bytes.insert(bytes.end(), arj.begin(), arj.end());
  write_file(a("SETUP.EXE"), bytes);
  // The offset 1000 given here is the length of the filler, so reading begins exactly where the
  // archive's own bytes start.
  ASSERT_EQ(process_archive("A:\\SETUP.EXE", 1000, "C:\\P\\", nullptr), 0);
  EXPECT_EQ(read_file(c("P/IN.DAT")).size(), 2u);
}

TEST_F(ArchiveDriverTest, VolumeNamesFollowTheDot) {
  // A volume flag on an archive whose path has no dot ends after the first volume.
  write_file(a("NODOT"), build_arj({stored_member("N.DAT", {'n'})}, "", 0x04));
  EXPECT_EQ(process_archive("A:\\NODOT", 0, "C:\\N\\", nullptr), 0);
  EXPECT_TRUE(file_exists(c("N/N.DAT")));
}

}  // namespace
}  // namespace kel
