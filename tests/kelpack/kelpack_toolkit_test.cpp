// kelpack as a distributor meets it: sizes typed as arj and 7-Zip users type
// them, command-line errors that name the word and what is accepted, a check of
// what ships (the image and the archives beside it), the user's own paths in
// what is printed, a set read from its first volume, an image taken apart, the
// same bytes from the same inputs, and the JSON listing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "arj_builder.h"
#include "check_command.h"
#include "host/session.h"
#include "installer_support.h"
#include "format/arj_header.h"
#include "platform/files.h"
#include "resources/shipped_catalog.h"
#include "size_argument.h"
#include "test_support.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
// Every test runs the built kelpack binary through the shell, so its path comes from the build
// directory macro; commands are joined as strings and run with run_output or run_command.
const std::string kPack = std::string(KEL_BINARY_DIR) + "/kelpack";

TEST(KelpackSizes, ReadAsArjAndSevenZipUsersTypeThem) {
  // Each row pairs what a user types with the bytes it must give. Floppy labels do not multiply
  // out plainly: 720k gives 730112 and 1.44M gives 1457664 (1440 × 1024). Other decimals do: 1.5M
  // is 1.5 × 2^20 = 1572864, written 3 << 19.
  struct Case {
    const char* text;
    uint64_t bytes;  // 0: refused
  } cases[] = {
      {"1457664", 1457664}, {"1024", 1024},      {"700k", 700 * 1024},   {"700K", 700 * 1024},
      {"700KB", 700 * 1024}, {"700kb", 700 * 1024}, {"2M", 2 << 20},       {"2mb", 2 << 20},
      {"1.5M", 3 << 19},    {"1.44M", 1457664},  {"1440K", 1457664},    {"1440KB", 1457664},
      {"1440k", 1457664},   {"1.2M", 1213952},   {"1200K", 1213952},    {"720k", 730112},
      {"720KB", 730112},    {"360K", 362496},    {"0", 0},              {"1023", 0},
      {"-5", 0},            {"", 0},             {"K", 0},              {"512B", 0},
      {"1.5", 0},           {"1e3", 0},          {"1.2345M", 0},        {"99999999999999999999K", 0},
  };
  for (const Case& c : cases) {
    uint64_t bytes = 0;
    std::string error;
    // The call reports success by its return value; on a refusal the test reads the reason from
    // error.
    bool ok = pack::parse_size(c.text, bytes, error);
    // Success is expected exactly when the row's byte count is nonzero, so "0" and "1023" are both
    // rows that must be refused, in line with the 1024-byte floor a volume must meet.
    EXPECT_EQ(ok, c.bytes != 0) << c.text << ": " << error;
    if (ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    } else {
      // A refusal must quote the text as it was typed so the user sees which word was wrong; for
      // the empty row that is two adjacent quote marks.
      EXPECT_NE(error.find(std::string("\"") + c.text + "\""), std::string::npos) << error;
    }
  }
}

TEST(KelpackCommandLine, EachErrorNamesTheWordAndWhatIsAccepted) {
  // Each row is an argument list and a piece of the message it must draw. The piece is matched as
  // a substring, so the message may go on after it, as the command list does after "create, image,
  // disks, list, test,".
  struct Case {
    const char* args;
    const char* said;
  } cases[] = {
      {"frobnicate", "kelpack: frobnicate: no such command; the commands are create, image, disks, list, test,"},
      {"disks work/GAME.ARJ", "disks: give --format 360K, 720K, 1.2M or 1.44M"},
      {"create --volume-size 720x A.ARJ d", "--volume-size \"720x\" is not a size; give bytes"},
      {"create --volume-size 0 A.ARJ d", "--volume-size \"0\": a volume holds at least 1024 bytes"},
      {"create --volume-size -5 A.ARJ d", "--volume-size \"-5\" is not a size"},
      {"create --volume 720k A.ARJ d", "--volume: no such option; create takes --method N, --best, --script FILE"},
      {"create --script", "--script needs a value: --script FILE"},
      {"create --method 7 A.ARJ d", "--method 7: methods are 0 to 4"},
      {"create A.ARJ", "create: give ARCHIVE and DIR (given: A.ARJ)"},
      {"create --best=yes A.ARJ d", "--best takes no value"},
      {"image --frob --output S.EXE A.ARJ", "image: --frob: no such option; image takes --output FILE"},
      {"list --json", "list: give one FILE (none given)"},
      {"list --long A.ARJ", "list: --long: no such option; list takes --json and --quiet"},
      {"test --threads 0 A.ARJ", "--threads 0: give a number of threads from 1 to 64"},
      {"check A.ARJ B.ARJ", "check: give one FILE (given: A.ARJ B.ARJ)"},
      {"check --best A.ARJ", "check: --best: no such option; check takes no options but --quiet"},
      {"extract A.ARJ", "extract: give FILE and DIR (given: A.ARJ)"},
  };
  for (const Case& c : cases) {
    int status = -1;
    // Standard error is folded into the captured text so the message is found whichever stream
    // carries it; status receives the exit code.
    std::string said = run_output(kPack + " " + c.args + " 2>&1", &status);
    // A usage error exits with 2, set apart from the 1 that check gives for a problem in what
    // ships.
    EXPECT_EQ(status, 2) << c.args << "\n" << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.args << "\n" << said;
  }
}

// A folder with a program tree, its script and its archive in work/.
struct Distribution {
  // dirs is declared before root because members are initialised in declaration order, and root
  // asks dirs for its folder.
  TempDirs dirs;
  std::string root = dirs.root();
  Distribution() {
    // README.TXT holds 9 bytes ("My Game.\n"), the original_size the JSON listing expects;
    // GAME.EXE is 4000 bytes of one letter.
    write_tree(dirs.make("game"), {{"README.TXT", "My Game.\n"}, {"GAME.EXE", std::string(4000, 'g')}});
    // The script's #TITLE and #DIR are what listings and check messages quote back as "My Game"
    // and MYGAME.
    write_file(root + "/game.scr", "#TITLE My Game\n#DIR MYGAME\n");
    // work/ holds archives kept out of the shipping folder; dist/ is the folder whose contents
    // check reads beside the image.
    dirs.make("work");
    dirs.make("dist");
  }
  std::string run(const std::string& args, int* status = nullptr) {
    // Each command runs from the distribution's folder, so the relative paths given are the ones
    // kelpack should print back; standard error is merged into what is returned.
    return run_output("cd " + root + " && " + kPack + " " + args + " 2>&1", status);
  }
};

TEST(KelpackCheck, ReadsWhatShipsBesideTheImageAsTheInstallerWill) {
  // setup builds the distribution in the shell; status and said are what check must end with.
  // Status 1 marks a problem and 0 a sound distribution, including one with only a warning, as in
  // the UTF-8 row.
  struct Case {
    const char* what;
    const char* setup;  // shell commands in the distribution's folder, kelpack as $K
    int status;
    const char* said;
  } cases[] = {
      {"the man page's old example: the archive in the image and beside it",
       "$K create --script game.scr dist/GAME.ARJ game && $K image --output dist/SETUP.EXE dist/GAME.ARJ", 1,
       "dist/SETUP.EXE: dist/GAME.ARJ: the image carries GAME.ARJ too, so the menu offers \"My Game\" twice"},
      {"the archive kept in work/", "$K create --script game.scr work/GAME.ARJ game && "
       "$K image --output dist/SETUP.EXE work/GAME.ARJ", 0, "dist/SETUP.EXE: everything is sound\n"},
      {"a set beside the image whose last volume is missing",
       "head -c 30000 /dev/urandom > game/NOISE.DAT && printf '#TITLE Set\\n#DIR SET\\n' > set.scr && "
       "$K create --script set.scr --volume-size 12000 dist/SET.ARJ game && rm dist/SET.A02 && "
       "$K create --script game.scr work/GAME.ARJ game && $K image --output dist/SETUP.EXE work/GAME.ARJ",
       1, "dist/SET.ARJ: its volume dist/SET.A02 is missing"},
      {"a script saved as UTF-8 (a warning: the text still installs)",
       "printf '#TITLE Caf\\303\\251\\n#DIR CAFE\\n' > cafe.scr && $K create --script cafe.scr work/CAFE.ARJ game && "
       "$K image --output dist/SETUP.EXE work/CAFE.ARJ",
       0, "warning: CAFE.ARJ: install script: line 1 is UTF-8, which the DOS screen shows as code page 437 "
          "(\"#TITLE Caf\u251c\u2310\")"},
      {"a DIR that is no DOS name",
       "printf '#TITLE Long\\n#DIR My Long Application Folder\\n' > long.scr && "
       "$K create --script long.scr work/LONG.ARJ game && $K image --output dist/SETUP.EXE work/LONG.ARJ",
       1, "#DIR \"My Long Application Folder\" is not made of DOS names"},
      {"eleven programs for a menu of ten",
       "for n in 1 2 3 4 5 6 7 8 9 10 11; do printf '#DIR P%s\\n' $n > p.scr; "
       "$K create --script p.scr dist/P$n.ARJ game >/dev/null 2>&1; done; "
       "$K create --script game.scr work/GAME.ARJ game && $K image --output dist/SETUP.EXE work/GAME.ARJ",
       1, "the menu shows 10 programs; the image's 1 and 11 beside it are 12, so these are left out"},
  };
  for (const Case& c : cases) {
    Distribution d;
    // K is set so each setup can call $K, and all setup output is discarded; the setup must still
    // succeed as a whole, or the row is not tested at all.
    ASSERT_EQ(run_command("cd " + d.root + " && K=" + kPack + " && (" + c.setup + ") >/dev/null 2>&1"), 0) << c.what;
    int status = -1;
    // Only the image is named; the archives beside it are found by check itself, so each row's
    // verdict depends on what setup left in dist/.
    std::string said = d.run("check dist/SETUP.EXE", &status);
    EXPECT_EQ(status, c.status) << c.what << "\n" << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.what << "\n" << said;
    // No message may name a path in DOS form, with a drive colon and backslash; the user's own
    // paths are expected instead.
    EXPECT_EQ(said.find(":\\"), std::string::npos) << c.what << ": a DOS path\n" << said;
  }
}

// A folder laid out for shipping and its floppy set are read as the image is:
// a script the DOS screen would show otherwise is a warning there too.
TEST(KelpackCheck, AShippingFolderAndItsDisksWarnAsTheImageDoes) {
  Distribution d;
  // CAFE.ARJ is shipped beside the image with --beside and then laid onto 720K disks, so the UTF-8
  // title lies both in the shipping folder and on the disks.
  ASSERT_EQ(run_command("cd " + d.root + " && printf '#TITLE Caf\\303\\251\\n#DIR CAFE\\n' > cafe.scr && " + kPack +
                        " create -q --script cafe.scr dist/CAFE.ARJ game && " + kPack +
                        " image --output dist/SETUP.EXE --beside dist/CAFE.ARJ && mkdir disks && " + kPack +
                        " disks --format 720K --output disks dist/CAFE.ARJ >/dev/null 2>&1"),
            0);
  // check takes a folder or a disk image as well as an image; both must exit 0 and still warn
  // about the script's first line.
  for (const char* shipped : {"dist", "disks/DISK1.IMG"}) {
    int status = -1;
    std::string said = d.run(std::string("check ") + shipped, &status);
    EXPECT_EQ(status, 0) << shipped << "\n" << said;
    EXPECT_NE(said.find("warning: CAFE.ARJ: install script: line 1 is UTF-8"), std::string::npos) << shipped << "\n"
                                                                                                  << said;
  }
}

TEST(KelpackCreate, WarnsOfPatternsThatMatchNothingAndOfANameThatIsNotArj) {
  Distribution d;
  struct Case {
    const char* args;
    const char* said;
  } cases[] = {
      {"create --text README work/A.ARJ game", "warning: --text 'README' matched no file"},
      {"create --text '[' work/A.ARJ game", "warning: --text '[' cannot match as meant"},
      {"create --text 'sub\\*.TXT' work/A.ARJ game", "warning: --text 'sub\\*.TXT' cannot match"},
      {"create work/game.zip game", "warning: work/game.zip: an ARJ archive is named NAME.ARJ"},
  };
  for (const Case& c : cases) {
    int status = -1;
    std::string said = d.run(c.args, &status);
    // A warning leaves the exit status at 0: the archive is still made.
    EXPECT_EQ(status, 0) << c.args << "\n" << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.args << "\n" << said;
  }
  // A pattern that matches, by name or by path in either case, says nothing and
  // makes the file text.
  for (const char* pattern : {"'*.txt'", "README.TXT", "'readme.*'"}) {
    // Each pattern writes work/B.ARJ again; the lower-case glob, the exact name and the name glob
    // all match README.TXT.
    std::string said = d.run(std::string("create --text ") + pattern + " work/B.ARJ game");
    EXPECT_EQ(said.find("warning"), std::string::npos) << pattern << "\n" << said;
    // list marks a member stored as text with the word text before its name.
    EXPECT_NE(d.run("list work/B.ARJ").find("text README.TXT"), std::string::npos) << pattern;
  }
}

TEST(KelpackPaths, ListTestCheckAndExtractNameTheUsersFiles) {
  Distribution d;
  // 30000 random bytes barely compress, so with 12000-byte volumes the archive spans several
  // volumes.
  run_command("head -c 30000 /dev/urandom > " + d.root + "/game/NOISE.DAT");
  ASSERT_EQ(run_command("cd " + d.root + " && " + kPack +
                        " create --script game.scr --volume-size 12000 work/game.arj game >/dev/null 2>&1"),
            0);
  // Each command must echo the user's lower-case path rather than a rebuilt or DOS-form one.
  for (const char* command : {"list work/game.arj", "test work/game.arj", "check work/game.arj",
                              "extract work/game.arj out"}) {
    std::string said = d.run(command);
    EXPECT_EQ(said.find(":\\"), std::string::npos) << command << "\n" << said;
    EXPECT_NE(said.find("work/game.arj"), std::string::npos) << command << "\n" << said;
  }
  // Later volumes keep the user's stem and take a numbered extension: work/game.arj is followed by
  // work/game.A01.
  EXPECT_NE(d.run("list work/game.arj").find("Archive work/game.A01"), std::string::npos);
  // extract names each file under the destination it was given, here out2.
  EXPECT_NE(d.run("extract work/game.arj out2").find("File out2/NOISE.DAT"), std::string::npos);
}

TEST(KelpackVolumes, ALaterVolumeIsReadFromTheSetsFirstOrNamesIt) {
  Distribution d;
  run_command("head -c 30000 /dev/urandom > " + d.root + "/game/NOISE.DAT");
  ASSERT_EQ(run_command("cd " + d.root + " && " + kPack +
                        " create --script game.scr --volume-size 12000 work/SET.ARJ game >/dev/null 2>&1"),
            0);
  // The set must run to at least three volumes (.ARJ, .A01, .A02) so that the A02 row below names
  // a real file.
  ASSERT_TRUE(file_exists(d.root + "/work/SET.A02"));
  // Naming a later volume is accepted: kelpack says which volume it is and then reads the whole
  // set from the .ARJ beside it.
  for (const char* command : {"list work/SET.A01", "test work/SET.A02", "extract work/SET.A01 out"}) {
    int status = -1;
    std::string said = d.run(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << said;
    EXPECT_NE(said.find("is volume "), std::string::npos) << command << "\n" << said;
    EXPECT_NE(said.find("reading the set from its first volume, work/SET.ARJ"), std::string::npos) << said;
  }
  // The extract row, started from .A01, still rebuilt the whole file.
  EXPECT_EQ(read_file(d.root + "/out/NOISE.DAT"), read_file(d.root + "/game/NOISE.DAT"));
  // With the first volume moved out of work/, .A01 has no first volume beside it.
  fs::rename(d.root + "/work/SET.ARJ", d.root + "/SET.ARJ");
  int status = -1;
  std::string said = d.run("test work/SET.A01", &status);
  // The failure exits 1. Volumes count from the first: .ARJ is 1, so .A01 is volume 2 in the
  // message.
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("work/SET.A01 is volume 2 of a set whose first volume (work/SET.ARJ) is not beside it"),
            std::string::npos)
      << said;
}

TEST(KelpackExtract, AnImageIsTakenApartIntoItsCatalogAndArchives) {
  Distribution d;
  ASSERT_EQ(run_command("cd " + d.root + " && " + kPack + " create --script game.scr work/GAME.ARJ game >/dev/null && " +
                        kPack + " image --output dist/SETUP.EXE work/GAME.ARJ >/dev/null"),
            0);
  int status = -1;
  std::string said = d.run("extract dist/SETUP.EXE parts", &status);
  EXPECT_EQ(status, 0) << said;
  // The archive taken out of the image matches the one put in byte for byte.
  EXPECT_EQ(read_file(d.root + "/parts/GAME.ARJ"), read_file(d.root + "/work/GAME.ARJ"));
  // The image also carries the catalog as INST_ENG.RSC; what comes out must equal the catalog
  // compiled into the program.
  std::vector<uint8_t> catalog = read_file(d.root + "/parts/INST_ENG.RSC");
  EXPECT_EQ(std::string(catalog.begin(), catalog.end()),
            std::string(reinterpret_cast<const char*>(kShippedCatalog), kShippedCatalogSize));
  // The catalog taken out goes back in as another edition's.
  EXPECT_EQ(run_command("cd " + d.root + " && " + kPack +
                        " image --catalog parts/INST_ENG.RSC --output dist/AGAIN.EXE parts/GAME.ARJ >/dev/null"),
            0);
}

// An image whose catalog member the extraction refuses, checked after a sound
// image in the same process: the earlier image's catalog is not read in its place
// (with this member's size, past the end of that block).
TEST(KelpackCheckImage, ARefusedCatalogIsNotReadFromAnEarlierImage) {
  Distribution d;
  ASSERT_EQ(run_command("cd " + d.root + " && " + kPack + " create --script game.scr work/GAME.ARJ game >/dev/null && " +
                        kPack + " image --output dist/SETUP.EXE work/GAME.ARJ >/dev/null"),
            0);
  // The garbled flag is what makes the extraction refuse this 6000-byte stored member.
  ArjMember catalog = stored_member("INST_ENG.RSC", std::vector<uint8_t>(6000, 'x'));
  catalog.flags = kFlagGarbled;
  d.dirs.make("bad");
  // The bad image is assembled directly from a resource archive holding only that member and the
  // real GAME.ARJ, without going through kelpack image.
  write_raw_image(d.root + "/bad/SETUP.EXE", {{"RESOURCE.ARJ", build_arj({catalog}, "", 0, "RESOURCE.ARJ")},
                                              {"GAME.ARJ", read_file(d.root + "/work/GAME.ARJ")}});
  // check_command runs inside this process, and the order matters: the sound image is checked
  // first so its catalog is the one that could be left over when the bad image is read.
  EXPECT_EQ(pack::check_command(d.root + "/dist/SETUP.EXE"), pack::kExitOk);
  EXPECT_EQ(pack::check_command(d.root + "/bad/SETUP.EXE"), pack::kExitDamage);
  // check_command prints from this process; flushing standard output puts its text out before the
  // test ends.
  std::fflush(stdout);
}

// Sets the modification time of every file and folder below root.
void set_times(const std::string& root, time_t when) {
  // Both the access and the modification time are set to when.
  struct utimbuf times = {when, when};
  ::utime(root.c_str(), &times);
  // Only a folder is walked; a single file such as game.scr gets just the call above.
  if (fs::is_directory(root))
    for (const auto& e : fs::recursive_directory_iterator(root)) ::utime(e.path().c_str(), &times);
}

// Reads the little-endian 32-bit time at bytes 12 to 15 of the archive's main header, or 0 when
// the archive is too short to hold it.
uint32_t main_header_time(const std::vector<uint8_t>& archive) {
  // The top byte is widened to uint32_t first, because a uint8_t promotes to int and a shift left
  // by 24 could leave the int's range; the lower three shifts fit in an int. Example: bytes 31 6A
  // 8D 5D give 0x5D8D6A31.
  return archive.size() < 16 ? 0 : archive[12] | archive[13] << 8 | archive[14] << 16 | uint32_t{archive[15]} << 24;
}

TEST(KelpackReproducible, TheSameInputsGiveTheSameBytes) {
  Distribution d;
  const time_t kInputs = 978350400;  // 2001-01-01 12:00 UTC, long before any run
  // The tree and the script carry one time, so the newest input's time is known exactly.
  set_times(d.root + "/game", kInputs);
  set_times(d.root + "/game.scr", kInputs);
  std::string pack = "cd " + d.root + " && " + kPack;
  // made counts up a day per run: the first archive file is stamped kInputs + 86400, the second
  // kInputs + 172800.
  time_t made = kInputs;
  for (const char* run : {"one", "two"}) {
    d.dirs.make(run);
    // Each run writes to its own folder so that the two results can be compared byte for byte.
    ASSERT_EQ(run_command(pack + " create --script game.scr " + run + "/GAME.ARJ game >/dev/null"), 0);
    // The archives' files are of other days; the image goes by what they hold.
    set_times(d.root + "/" + run + "/GAME.ARJ", made += 86400);
    ASSERT_EQ(run_command(pack + " image --output " + run + "/SETUP.EXE " + run + "/GAME.ARJ >/dev/null"), 0);
  }
  // The same inputs made at different run times must give the same archive.
  EXPECT_EQ(read_file(d.root + "/one/GAME.ARJ"), read_file(d.root + "/two/GAME.ARJ"));
  // The images must match too, even though the archive files they were made from carry different
  // times.
  EXPECT_EQ(read_file(d.root + "/one/SETUP.EXE"), read_file(d.root + "/two/SETUP.EXE"));
  // The header's time is the newest input's, not the time of the run.
  EXPECT_EQ(main_header_time(read_file(d.root + "/one/GAME.ARJ")), platform::dos_stamp_from_unix(kInputs));

  const int64_t kEpoch = 1000000000;  // 2001-09-09
  // SOURCE_DATE_EPOCH in the environment sets the header's time in place of the newest input's
  // time.
  std::string env = "cd " + d.root + " && SOURCE_DATE_EPOCH=" + std::to_string(kEpoch) + " " + kPack;
  d.dirs.make("three");
  ASSERT_EQ(run_command(env + " create --script game.scr three/GAME.ARJ game >/dev/null"), 0);
  EXPECT_EQ(main_header_time(read_file(d.root + "/three/GAME.ARJ")), platform::dos_stamp_from_unix(kEpoch));
  // A member keeps its file's own time.
  EXPECT_NE(d.run("list three/GAME.ARJ").find("2001-01-01"), std::string::npos);
}

TEST(KelpackListJson, MembersScriptsAndVolumes) {
  Distribution d;
  // 30000 random bytes across 12000-byte volumes split NOISE.DAT, so it is continued from one
  // volume to the next.
  run_command("head -c 30000 /dev/urandom > " + d.root + "/game/NOISE.DAT");
  ASSERT_EQ(run_command("cd " + d.root + " && " + kPack +
                        " create --script game.scr --volume-size 12000 work/GAME.ARJ game >/dev/null && " + kPack +
                        " create --script game.scr work/ONE.ARJ game >/dev/null && " + kPack +
                        " image --output dist/SETUP.EXE work/ONE.ARJ >/dev/null"),
            0);
  int status = -1;
  std::string set = d.run("list --json work/GAME.ARJ", &status);
  EXPECT_EQ(status, 0) << set;
  // Fields are matched as exact substrings, so the JSON's indentation and line breaks are part of
  // what is tested. README.TXT's 9 bytes are stored with method 0, so its packed size equals its
  // original size.
  for (const char* field :
       {"\"kind\": \"archive\"", "\"volumes\": [\n        \"work/GAME.ARJ\",\n        \"work/GAME.A01\"",
        "\"comment\": \"#TITLE My Game\\n#DIR MYGAME\"", "\"title\": \"My Game\", \"dir\": \"MYGAME\"",
        "\"name\": \"README.TXT\", \"method\": 0, \"original_size\": 9, \"packed_size\": 9, \"crc32\": \"", "\"continued\": true"})
    EXPECT_NE(set.find(field), std::string::npos) << field << "\n" << set;
  // The image's listing names its kind, the archive it carries and its catalog member.
  std::string image = d.run("list --json dist/SETUP.EXE", &status);
  EXPECT_EQ(status, 0) << image;
  for (const char* field : {"\"kind\": \"image\"", "\"code\": \"ZQ\"", "\"kind\": \"catalog\"",
                            "{\"name\": \"ONE.ARJ\",", "\"name\": \"INST_ENG.RSC\""})
    EXPECT_NE(image.find(field), std::string::npos) << field << "\n" << image;
  // When python3 is present, json.tool must parse the output; without python3 that check is
  // skipped.
  if (run_command("command -v python3 >/dev/null") == 0) {
    EXPECT_EQ(run_command("cd " + d.root + " && " + kPack + " list --json dist/SETUP.EXE | python3 -m json.tool >/dev/null"),
              0);
  }
}

// A disk image: its files, and each archive that begins on it with the volumes
// the later disks hold, named as they lie on the disks.
TEST(KelpackListJson, ADisksFilesAndTheArchivesBeginningOnIt) {
  Distribution d;
  // 500000 random bytes cannot fit on one 360K disk, so the archive runs onto a second disk as
  // GAME.A01.
  run_command("head -c 500000 /dev/urandom > " + d.root + "/game/NOISE.DAT");
  ASSERT_EQ(run_command("cd " + d.root + " && " + kPack + " create -q --script game.scr work/GAME.ARJ game && mkdir disks && " +
                        kPack + " disks -q --format 360K --output disks work/GAME.ARJ >/dev/null"),
            0);
  int status = -1;
  // Disk 1 lists the files on it, SETUP.EXE among them, and GAME.ARJ with its volumes named as
  // they lie on the disks, without the work/ folder.
  std::string disk = d.run("list --json disks/DISK1.IMG", &status);
  EXPECT_EQ(status, 0) << disk;
  for (const char* field :
       {"\"file\": \"disks/DISK1.IMG\"", "\"kind\": \"disk\"", "\"format\": \"360K\"", "\"label\": \"DISK1\"",
        "{\"name\": \"SETUP.EXE\", \"size\": ", "{\"name\": \"GAME.ARJ\",\n      \"volumes\": [\n        \"GAME.ARJ\",\n"
        "        \"GAME.A01\"\n      ]", "\"title\": \"My Game\", \"dir\": \"MYGAME\"", "\"name\": \"NOISE.DAT\""})
    EXPECT_NE(disk.find(field), std::string::npos) << field << "\n" << disk;
  // The second disk holds no first volume: its files, no archive.
  std::string second = d.run("list --json disks/DISK2.IMG", &status);
  EXPECT_EQ(status, 0) << second;
  EXPECT_NE(second.find("{\"name\": \"GAME.A01\", \"size\": "), std::string::npos) << second;
  // An archive is listed only on the disk that holds its first volume, so the second disk's
  // archives array is empty.
  EXPECT_NE(second.find("\"archives\": []"), std::string::npos) << second;
  // The same parse check with json.tool, run only when python3 is installed.
  if (run_command("command -v python3 >/dev/null") == 0) {
    EXPECT_EQ(run_command("cd " + d.root + " && " + kPack + " list --json disks/DISK1.IMG | python3 -m json.tool >/dev/null"),
              0);
  }
}

}  // namespace
}  // namespace kel
