// The mistakes users make with kelpack: each one ends with its exit status and a
// message that names the file and the reason, and destroys nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <functional>

#include "installer_support.h"
#include "test_support.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

// One user mistake: its description, how to bring it about, and the exit status and message
// kelpack must give.
struct Mistake {
  const char* what;
  // Lays out the files in the folder d (GAME.ARJ, SETUP.EXE, game.scr and the tree
  // game/ already exist) and returns the kelpack arguments.
  std::function<std::string(const std::string& d)> setup;
  int status;
  // This is a substring searched for in stdout and stderr combined; an empty string is found in
  // any output, so for such a case only the status and the untouched files are checked.
  const char* message;
};

// Runs shell commands inside d with their status ignored; it is used to prepare inputs with
// kelpack itself.
std::string sh(const std::string& d, const std::string& commands) {
  run_command("cd " + d + " && " + commands);
  return d;
}

const Mistake kMistakes[] = {
    {"a broken link",
     [](const std::string& d) {
       // The target is relative and does not exist.
       fs::create_symlink("GONE.DAT", d + "/game/LOST");
       return "create GAME.ARJ game";
     },
     1, "game/LOST: broken symbolic link: No such file or directory"},
    {"a link to a file outside the tree",
     [](const std::string& d) {
       // The target is absolute and lies outside the packed tree.
       fs::create_symlink("/etc/hostname", d + "/game/HOST");
       return "create GAME.ARJ game";
     },
     1, "game/HOST: a symbolic link to /etc/hostname, outside the folder"},
    {"a link that climbs out with ..",
     [](const std::string& d) {
       // The target is relative, but the .. climbs out of the tree.
       fs::create_symlink("../game.scr", d + "/game/SCRIPT");
       return "create GAME.ARJ game";
     },
     1, "game/SCRIPT: a symbolic link to ../game.scr, outside the folder"},
    {"a FIFO in the tree",
     [](const std::string& d) {
       ::mkfifo((d + "/game/PIPE").c_str(), 0644);
       return "create GAME.ARJ game";
     },
     1, "game/PIPE: neither a file nor a folder"},
    {"names that differ only in case",
     [](const std::string& d) {
       // These names are distinct on Linux but clash on a DOS file system, which ignores case.
       write_file(d + "/game/lower.txt", "a");
       write_file(d + "/game/Lower.txt", "b");
       return "create GAME.ARJ game";
     },
     1, "on DOS it is the same name as Lower.txt"},
    {"two long names cut to one 8.3 name",
     [](const std::string& d) {
       // Both names are cut to the same 8.3 name; the second one is the one reported.
       write_file(d + "/game/LONGNAME1.TXT", "a");
       write_file(d + "/game/LONGNAME2.TXT", "b");
       return "create GAME.ARJ game";
     },
     1, "game/LONGNAME2.TXT: on DOS it is the same name as LONGNAME1.TXT"},
    {"a path the installer cannot make below the script's DIR",
     [](const std::string& d) {
       // Seven levels of "\DIRECTRY" add 63 characters; with the script's GAMES\THE-GAME (14) and
       // "\FILE.DAT" (9) the path is 86 characters, past the 79 the message names.
       std::string deep = "/game/DIRECTRY/DIRECTRY/DIRECTRY/DIRECTRY/DIRECTRY/DIRECTRY/DIRECTRY";
       fs::create_directories(d + deep);
       write_file(d + deep + "/FILE.DAT", "x");
       return "create --script game.scr GAME.ARJ game";
     },
     1, "longer than the installer's 79"},
    {"the script named where the archive belongs",
     [](const std::string&) { return "create game.scr game"; }, 1,
     "game.scr exists and is no ARJ archive; it is not overwritten"},
    {"the archive inside the folder it packs",
     [](const std::string&) { return "create game/GAME.ARJ game"; }, 1,
     "the archive would lie inside the folder it packs"},
    {"a folder given as an image's archive",
     [](const std::string&) { return "image --output SETUP.EXE game/"; }, 1, "game/: a folder, not a file"},
    {"an archive without install script in an image",
     [](const std::string& d) {
       // PLAIN.ARJ is made without --script, so it carries no install script.
       sh(d, kKelpackBinary + " create PLAIN.ARJ game >/dev/null 2>&1");
       return "image --output SETUP.EXE PLAIN.ARJ";
     },
     1, "PLAIN.ARJ: no install script"},
    {"the first volume of a set in an image",
     [](const std::string& d) {
       std::string noise;
       // This generator uses the well-known C rand constants and keeps each value's top byte; the
       // 30000 bytes of noise barely compress, so a 20000-byte volume size forces the set to span
       // volumes.
       for (uint32_t x = 1; noise.size() < 30000;) noise += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
       write_file(d + "/game/NOISE.DAT", noise);
       sh(d, kKelpackBinary + " create --script game.scr --volume-size 20000 SET.ARJ game >/dev/null 2>&1");
       return "image --output NEW.EXE SET.ARJ";
     },
     1, "SET.ARJ: the first of a set of volumes"},
    {"one archive twice in an image",
     [](const std::string&) { return "image --output SETUP.EXE GAME.ARJ GAME.ARJ"; }, 1, "GAME.ARJ: given twice"},
    {"an image given as an archive",
     [](const std::string&) { return "image --output NEW.EXE SETUP.EXE"; }, 1,
     "SETUP.EXE: an installer image, not an ARJ archive"},
    {"the image written over its own input",
     [](const std::string&) { return "image --output GAME.ARJ GAME.ARJ"; }, 1,
     "GAME.ARJ: the output would overwrite its own input"},
    {"a catalog that lacks the installer's messages",
     [](const std::string& d) {
       // The catalog defines message 1 only, so messages 2 and 3 are reported as lacking.
       write_file(d + "/SHORT.RSC", "1:Only one message\n");
       return "image --output SETUP.EXE --catalog SHORT.RSC GAME.ARJ";
     },
     1, "SHORT.RSC: message catalog: lacks the messages 2 3"},
    {"a missing archive listed", [](const std::string&) { return "list NOPE.ARJ"; }, 1,
     "kelpack: NOPE.ARJ: No such file or directory"},
    {"a folder checked", [](const std::string&) { return "check game"; }, 1, "kelpack: game: a folder, not a file"},
    {"a missing archive extracted", [](const std::string&) { return "extract NOPE.ARJ out"; }, 1,
     "kelpack: NOPE.ARJ: No such file or directory"},
    {"a truncated archive listed",
     [](const std::string& d) {
       std::vector<uint8_t> bytes = read_file(d + "/GAME.ARJ");
       bytes.resize(bytes.size() / 2);
       write_file(d + "/HALF.ARJ", bytes);
       return "list HALF.ARJ";
     },
     1, ""},
    {"a truncated archive checked",
     [](const std::string& d) {
       std::vector<uint8_t> bytes = read_file(d + "/GAME.ARJ");
       bytes.resize(bytes.size() / 2);
       write_file(d + "/HALF.ARJ", bytes);
       return "check HALF.ARJ";
     },
     1, "HALF.ARJ: "},
};

TEST(KelpackMistakes, EachEndsWithItsStatusAndMessageAndDestroysNothing) {
  for (const Mistake& m : kMistakes) {
    // Each case gets fresh folders, so files made by one setup never reach another case.
    TempDirs dirs;
    std::string d = dirs.root();
    std::string tree = dirs.make("game");
    write_tree(tree, {{"GAME.EXE", std::string(3000, 'g')}, {"DATA/LEVEL1.DAT", "level"}});
    write_file(d + "/game.scr", "#TITLE Game\n#DIR GAMES\\THE-GAME\n");
    // GAME.ARJ carries its own script text, separate from game.scr.
    ASSERT_EQ(pack_archive(d + "/GAME.ARJ", tree, "#TITLE Game\n#DIR GAME"), 0);
    ASSERT_EQ(pack_image(d + "/SETUP.EXE", {d + "/GAME.ARJ"}), 0);
    // These bytes are snapshotted so that any change to an existing input, even one of the same
    // size, shows up.
    std::map<std::string, std::vector<uint8_t>> before;
    for (const char* f : {"GAME.ARJ", "SETUP.EXE", "game.scr"}) before[f] = read_file(d + "/" + f);

    std::string args = m.setup(d);
    int status = -1;
    // cd makes the relative arguments resolve inside d; 2>&1 lets the message be found on either
    // stream.
    std::string out = run_output("cd " + d + " && " + kKelpackBinary + " " + args + " 2>&1", &status);
    EXPECT_EQ(status, m.status) << m.what << "\n" << out;
    EXPECT_NE(out.find(m.message), std::string::npos) << m.what << "\n" << out;
    for (const auto& [f, bytes] : before) EXPECT_EQ(read_file(d + "/" + f), bytes) << m.what << ": " << f;
    // No temporary file (".kelpack-" in its name) may be left behind after a refusal.
    for (const auto& e : fs::directory_iterator(d))
      EXPECT_EQ(e.path().filename().string().find(".kelpack-"), std::string::npos)
          << m.what << ": left " << e.path();
    // Two of the cases name NEW.EXE as their output, so it must never appear.
    EXPECT_FALSE(file_exists(d + "/NEW.EXE")) << m.what;
  }
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

TEST(KelpackCreateLinks, ALinkInsideTheFolderIsPackedUnderItsOwnName) {
  TempDirs dirs;
  std::string tree = dirs.make("game");
  write_tree(tree, {{"REAL.DAT", "real"}, {"SUB/DEEP.DAT", "deep"}});
  // This link points to a file beside it, ALIAS.DAT's target.
  fs::create_symlink("REAL.DAT", tree + "/ALIAS.DAT");
  // This link climbs with .., but its target still lies inside the tree.
  fs::create_symlink("../REAL.DAT", tree + "/SUB/UP.DAT");
  // A folder link makes its whole subtree appear a second time under its own name.
  fs::create_directory_symlink("SUB", tree + "/LINKDIR");
  std::string archive = dirs.path("GAME.ARJ");
  ASSERT_EQ(pack_archive(archive, tree, "#DIR GAME"), 0);
  std::string out = dirs.make("out");
  ASSERT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + out + " >/dev/null"), 0);
  std::map<std::string, std::vector<uint8_t>> expected;
  auto bytes = [](const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); };
  expected["ALIAS.DAT"] = bytes("real");
  expected["REAL.DAT"] = bytes("real");
  expected["SUB/DEEP.DAT"] = bytes("deep");
  expected["SUB/UP.DAT"] = bytes("real");
  expected["LINKDIR/DEEP.DAT"] = bytes("deep");
  expected["LINKDIR/UP.DAT"] = bytes("real");
  // Every link is followed and stored as a plain file under the link's own name; UP.DAT resolves
  // relative to SUB, so it holds "real" in both places.
  EXPECT_EQ(tree_of(out), expected);
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// An unreadable folder used to end the walk early and leave its files out of an
// archive that was reported as made. An unreadable file is named with the reason
// as well. Root reads everything, so as root kelpack runs as nobody.
TEST(KelpackCreateUnreadable, AFolderOrFileThatCannotBeReadIsAnErrorAndNoArchiveIsMade) {
  // The first run locks a folder and the second locks a file inside it.
  for (const char* locked : {"LOCKED", "LOCKED/B.DAT"}) {
    TempDirs dirs;
    std::string tree = dirs.make("game");
    write_tree(tree, {{"A.DAT", "a"}, {"LOCKED/B.DAT", "b"}, {"Z.DAT", "z"}});
    std::string runner;
    // Root ignores file permissions, so kelpack is run as uid and gid 65534 with no supplementary
    // groups.
    if (::geteuid() == 0) {
      if (run_command("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is not installed";
      runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
      // The user 65534 must be able to enter the temporary folder and write the archive into it.
      fs::permissions(dirs.root(), fs::perms::all);
    }
    fs::permissions(tree + "/" + locked, fs::perms::none);
    int status = -1;
    std::string out = run_output(
        "cd " + dirs.root() + " && " + runner + kKelpackBinary + " create GAME.ARJ game 2>&1", &status);
    // Access is given back before any check, so the tree is readable again whatever the outcome.
    fs::permissions(tree + "/" + locked, fs::perms::owner_all);
    EXPECT_EQ(status, 1) << locked << "\n" << out;
    EXPECT_NE(out.find("game/" + std::string(locked) + ": Permission denied"), std::string::npos) << locked << "\n"
                                                                                                   << out;
    // rfind with position 0 tests whether a name starts with "GAME.ARJ"; no such entry may exist.
    for (const auto& e : fs::directory_iterator(dirs.root()))
      EXPECT_EQ(e.path().filename().string().rfind("GAME.ARJ", 0), std::string::npos) << locked << ": left " << e.path();
  }
}

}  // namespace
}  // namespace kel
