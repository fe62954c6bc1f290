// The installer end to end without a screen: start-up, command line and named installs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include "arj_builder.h"
#include "installer_support.h"
#include "resources/shipped_catalog.h"
#include "test_support.h"
#include "watchdog.h"

namespace kel {
namespace {

class InstallerNamedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src_ = dirs_.make("src");
    dist_ = dirs_.make("dist");
    work_ = dirs_.make("work");
  }
  // A program tree and its archive in src_.
  std::string program(const std::string& name, const std::string& script,
                      std::vector<std::pair<std::string, std::string>> files, const std::string& extra = "") {
    std::string tree = dirs_.make("trees/" + name);
    write_tree(tree, files);
    std::string archive = src_ + "/" + name + ".ARJ";
    EXPECT_EQ(pack_archive(archive, tree, script, extra), 0);
    return archive;
  }
  std::string run(const std::string& args, int* status, const std::string& env = "") {
    return run_kelinst(work_, "KEL_DRIVE_C=" + work_ + " " + env, dist_ + "/SETUP.EXE " + args, status);
  }
  TempDirs dirs_;
  std::string src_, dist_, work_;
};

TEST_F(InstallerNamedTest, InstallsFromThePayloadAndFromBesideTheImage) {
  std::string game = program("GAME", "#TITLE Game\n#DIR GAME\n", {{"GAME.EXE", "binary"}, {"DATA/LEVEL.DAT", "level"}});
  std::string noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 50000; ++i) noise.push_back(static_cast<char>((seed = seed * 1103515245 + 12345) >> 24));
  std::string tool = program("TOOL", "#DIR UTIL\n", {{"TOOL.COM", noise}}, "--volume-size 20000");
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {game}), 0);
  for (const char* f : {"TOOL.ARJ", "TOOL.A01", "TOOL.A02"}) {
    ASSERT_TRUE(file_exists(src_ + "/" + f)) << f;
    std::filesystem::copy_file(src_ + "/" + f, dist_ + "/" + f);
  }
  int status = -1;
  std::string out = run("-F GAME -ftool", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(read_file(work_ + "/KEL/GAME/GAME.EXE").size(), 6u);
  EXPECT_EQ(read_file(work_ + "/KEL/GAME/DATA/LEVEL.DAT").size(), 5u);
  EXPECT_EQ(read_file(work_ + "/KEL/UTIL/TOOL.COM"), std::vector<uint8_t>(noise.begin(), noise.end()));
  EXPECT_NE(out.find("File C:\\KEL\\GAME\\GAME.EXE"), std::string::npos) << out;
  // Dates come from the archive: the files' own modification times.
  struct stat a, b;
  ASSERT_EQ(::stat((dirs_.path("trees/GAME/GAME.EXE")).c_str(), &a), 0);
  ASSERT_EQ(::stat((work_ + "/KEL/GAME/GAME.EXE").c_str(), &b), 0);
  EXPECT_LE(std::abs(static_cast<long>(a.st_mtime - b.st_mtime)), 2);
}

TEST_F(InstallerNamedTest, ProgramDirectoryFromTheOptionAndFromScripts) {
  std::string one = program("ONE", "#PRGDIR C:\\FIRST\n#DIR ONE\n", {{"A.TXT", "1"}});
  std::string two = program("TWO", "#PRGDIR C:\\SECOND\n#DIR TWO\n", {{"B.TXT", "2"}});
  std::string plain = program("PLAIN", "#DIR PLAIN\n", {{"C.TXT", "3"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {one, two, plain}), 0);
  int status = -1;
  run("-O C:\\OPT -F ONE -F TWO -F PLAIN", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(file_exists(work_ + "/FIRST/ONE/A.TXT"));   // the script wins over -O
  EXPECT_TRUE(file_exists(work_ + "/SECOND/TWO/B.TXT"));  // each below its own
  EXPECT_TRUE(file_exists(work_ + "/SECOND/PLAIN/C.TXT"));  // the last PRGDIR read stays
  run("-O C:\\OPT -F PLAIN", &status);
  EXPECT_TRUE(file_exists(work_ + "/OPT/PLAIN/C.TXT"));
}

TEST_F(InstallerNamedTest, AFullDiskStopsTheInstallAndRemovesTheUnfinishedFile) {
  std::string big;
  uint32_t seed = 99;
  for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>('a' + ((seed = seed * 1103515245 + 12345) >> 28)));
  std::string game = program("GAME", "#DIR GAME\n", {{"A.TXT", "first"}, {"B.DAT", big}, {"C.TXT", "last"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {game}), 0);
  // Files may not grow past 100 KiB: the write of B.DAT comes up short. The
  // limit's signal (SIGXFSZ) would end the process where it stands; the
  // installer ignores it itself, so its default makes no difference.
  for (const char* signal_setting : {"trap '' XFSZ && ", ""}) {
    std::filesystem::remove_all(work_ + "/KEL");
    int status = -1;
    std::string out = run_output("cd " + work_ + " && " + signal_setting + "ulimit -f 200 && env -u COMSPEC KEL_DRIVE_C=" +
                                     work_ + " " + kKelinst + " " + dist_ + "/SETUP.EXE -F GAME </dev/null 2>&1",
                                 &status);
    EXPECT_NE(out.find("Write-error, Disk full ?"), std::string::npos) << signal_setting << out;
    EXPECT_EQ(read_file(work_ + "/KEL/GAME/A.TXT").size(), 5u) << signal_setting;
    EXPECT_FALSE(file_exists(work_ + "/KEL/GAME/B.DAT")) << signal_setting;
    EXPECT_FALSE(file_exists(work_ + "/KEL/GAME/C.TXT")) << signal_setting;
  }
}

// True while the process has the host file open.
bool holds_open(pid_t pid, const std::string& path) {
  std::error_code ec;
  std::string want = std::filesystem::weakly_canonical(path, ec).string();
  for (auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    if (std::filesystem::read_symlink(fd.path(), ec).string() == want) return true;
  return false;
}

// kelinst installing BIG.ARJ from dist_ into work_, silent, leaving no core file;
// env holds more of its environment (name, value); keys come from keys, or from
// nowhere.
pid_t start_install(const std::string& work, const std::string& dist,
                    const std::vector<std::pair<std::string, std::string>>& env = {}, int keys = -1) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  struct rlimit no_core {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  int null = ::open("/dev/null", O_RDWR);
  ::dup2(keys >= 0 ? keys : null, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  if (::chdir(work.c_str()) != 0) ::_exit(126);
  ::setenv("KEL_DRIVE_C", work.c_str(), 1);
  for (auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  std::string image = dist + "/SETUP.EXE";
  ::execl(kKelinst.c_str(), kKelinst.c_str(), image.c_str(), "-F", "BIG", static_cast<char*>(nullptr));
  ::_exit(127);
}

TEST_F(InstallerNamedTest, EndingSignalsRemoveTheUnfinishedFileAndEndTheInstaller) {
  Watchdog watchdog("installs ended by signals");
  write_file(dist_ + "/BIG.ARJ",
             build_arj({stored_member("SMALL.TXT", {'s'}), long_matches_member("BIG.DAT", 8'000'000)}, "#DIR BIG"));
  write_raw_image(dist_ + "/SETUP.EXE", {{"RESOURCE.ARJ", catalog_archive()}});
  const std::string big = work_ + "/KEL/BIG/BIG.DAT";
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    std::filesystem::remove_all(work_ + "/KEL");
    pid_t pid = start_install(work_, dist_);
    ASSERT_GE(pid, 0);
    // Caught while it writes the large file: stopped, signalled, continued.
    int status = 0;
    bool ended = false;
    while (!(file_exists(big) && holds_open(pid, big))) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(ended) << "ended before writing the large file, signal " << sig;
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(holds_open(pid, big)) << "finished the large file before the signal " << sig;
    ::kill(pid, sig);
    ::kill(pid, SIGCONT);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << ", status " << status;
    EXPECT_TRUE(file_exists(work_ + "/KEL/BIG/SMALL.TXT")) << sig;
    EXPECT_FALSE(file_exists(big)) << "the unfinished file stays after signal " << sig;
  }
}

// A signal just after the output file is created, before anything is written:
// the new file does not stay empty, whichever of the installer's threads takes
// the signal (the packed first member starts the decoding threads).
TEST_F(InstallerNamedTest, AnEndingSignalRightAfterTheCreateLeavesNoEmptyFile) {
  const std::vector<uint8_t> content = {'b', 'i', 'g'};
  write_file(dist_ + "/BIG.ARJ",
             build_arj({long_matches_member("SMALL.TXT", 4), stored_member("BIG.DAT", content)}, "#DIR BIG"));
  write_raw_image(dist_ + "/SETUP.EXE", {{"RESOURCE.ARJ", catalog_archive()}});
  // A preloaded library between the installer and a sanitizer's runtime: that
  // runtime must not insist on coming first.
  const char* asan = ::getenv("ASAN_OPTIONS");
  std::string asan_options = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    std::filesystem::remove_all(work_ + "/KEL");
    pid_t pid = start_install(work_, dist_,
                              {{"LD_PRELOAD", KEL_SIGNAL_AFTER_CREATE_MODULE},
                               {"KEL_SIGNAL_AFTER_CREATE", "BIG.DAT:" + std::to_string(sig)},
                               {"ASAN_OPTIONS", asan_options}});
    ASSERT_GE(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A runtime linked into kelinst that answers openat itself keeps the library out.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) GTEST_SKIP() << "the preloaded openat was not called";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << ", status " << status;
    EXPECT_TRUE(file_exists(work_ + "/KEL/BIG/SMALL.TXT")) << sig;
    // Removed, or whole: a decoding thread that took the signal passes it on to
    // the installer's thread, which may have finished this small file by then.
    if (file_exists(work_ + "/KEL/BIG/BIG.DAT")) {
      EXPECT_EQ(read_file(work_ + "/KEL/BIG/BIG.DAT"), content) << "the new file stays after signal " << sig;
    }
  }
}

// Asked for the next disk with the first part of a member written: an ending
// signal there removes that part, as Esc there does.
TEST_F(InstallerNamedTest, AnEndingSignalAtTheNextDiskPromptRemovesTheFirstPart) {
  Watchdog watchdog("a signal at the disk prompt");
  ArjMember head = stored_member("SPLIT.DAT", std::vector<uint8_t>(5000, 'h'));
  head.flags = 0x04;  // goes on in BIG.A01, which is not there
  write_file(dist_ + "/BIG.ARJ", build_arj({stored_member("SMALL.TXT", {'s'}), head}, "#DIR BIG", 0x04));
  write_raw_image(dist_ + "/SETUP.EXE", {{"RESOURCE.ARJ", catalog_archive()}});
  const std::string part = work_ + "/KEL/BIG/SPLIT.DAT";
  for (int sig : {SIGINT, SIGTERM}) {
    std::filesystem::remove_all(work_ + "/KEL");
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    pid_t pid = start_install(work_, dist_, {}, keys[0]);
    ::close(keys[0]);
    ASSERT_GE(pid, 0);
    // The whole first part written and closed: the installer waits for a key.
    int status = 0;
    while (!(file_exists(part) && std::filesystem::file_size(part) == 5000 && !holds_open(pid, part))) {
      ASSERT_NE(::waitpid(pid, &status, WNOHANG), pid) << "ended before the prompt, signal " << sig;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, sig);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(keys[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << ", status " << status;
    EXPECT_TRUE(file_exists(work_ + "/KEL/BIG/SMALL.TXT")) << sig;
    EXPECT_FALSE(file_exists(part)) << "the first part stays after signal " << sig;
  }
}

TEST_F(InstallerNamedTest, NamedArchiveWithoutDirIsNotExpandable) {
  std::string nodir = program("NODIR", "#TITLE No dir\n", {{"X.TXT", "x"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {nodir}), 0);
  int status = -1;
  std::string out = run("-F NODIR", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("Archive A:\\SETUP.EXE not expandable"), std::string::npos) << out;
}

TEST_F(InstallerNamedTest, NamedArchiveThatExistsNowhere) {
  std::string game = program("GAME", "#DIR GAME\n", {{"G.TXT", "g"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {game}), 0);
  int status = -1;
  std::string out = run("-F MISSING", &status);
  EXPECT_EQ(status, 2);
  size_t prompt = out.find("Please insert Disk 01 and press any key !");
  size_t refusal = out.find("Archive A:\\MISSING.ARJ not expandable");
  EXPECT_NE(prompt, std::string::npos) << out;
  EXPECT_NE(refusal, std::string::npos) << out;
  EXPECT_LT(prompt, refusal);
}

TEST_F(InstallerNamedTest, StatusTwoWhenANamedArchiveDidNotInstallCompletely) {
  std::string good = program("GOOD", "#DIR GOOD\n", {{"G.TXT", "g"}});
  ArjMember damaged = stored_member("D.TXT", {'d'});
  damaged.crc ^= 1;
  write_file(src_ + "/BAD.ARJ", build_arj({damaged, stored_member("E.TXT", {'e'})}, "#DIR BAD"));
  write_file(src_ + "/UP.ARJ", build_arj({stored_member("..\\U.TXT", {'u'})}, "#DIR UP"));
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {good, src_ + "/BAD.ARJ", src_ + "/UP.ARJ"}), 0);
  std::string ten_goods;
  for (int i = 0; i < 10; ++i) ten_goods += " -F GOOD";
  struct Case {
    std::string args;
    int status;
    const char* shows;
  } cases[] = {
      {"-F GOOD", 0, "File C:\\KEL\\GOOD\\G.TXT"},
      {"-F GOOD -F GOOD", 0, "C:\\KEL\\GOOD\\G.TXT skipped"},  // in place already: installed
      {"-F BAD -F GOOD", 2, "CRC error!"},
      {"-F UP", 2, "..\\U.TXT skipped"},
      {"-F NOWHERE -F GOOD", 2, "Archive A:\\NOWHERE.ARJ not expandable"},
      // The image's three programs leave room for seven names; the eighth is said.
      {ten_goods, 2, "Archive GOOD not expandable"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(work_ + "/KEL");
    int status = -1;
    std::string out = run(c.args, &status);
    EXPECT_EQ(status, c.status) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.args << "\n" << out;
    // Every named archive was tried: GOOD is in place whatever failed before it.
    if (c.args.find("GOOD") != std::string::npos) {
      EXPECT_TRUE(file_exists(work_ + "/KEL/GOOD/G.TXT")) << c.args;
    }
  }
  int status = -1;
  run("-F BAD", &status);
  EXPECT_EQ(read_file(work_ + "/KEL/BAD/E.TXT").size(), 1u);  // the damaged member did not stop the rest
}

// Archives of the real archiver with one field made hostile
// (tests/data/crafted/make.sh), and scripts that name DOS devices: each ends as
// a failed install, with its message, no partial file and status 2.
TEST_F(InstallerNamedTest, CraftedArchivesAndDeviceNamesEndAsFailedInstalls) {
  const std::string crafted = KEL_SOURCE_DIR "/tests/data/crafted/";
  for (const char* f : {"bomb.arj", "far.arj", "far.a01", "top.arj", "top.a01", "zero.arj", "zero.a01", "empty.arj",
                        "empty.a01"})
    std::filesystem::copy_file(crafted + f, dist_ + "/" + f);
  std::string con = program("DEVCON", "#DIR CON\n", {{"C.TXT", "c"}});
  std::string nul = program("DEVNUL", "#DIR NUL\\X\n", {{"N.TXT", "n"}});
  std::string aux = program("DEVAUX", "#PRGDIR C:\\AUX.DAT\\\n#DIR SUB\n", {{"A.TXT", "a"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {con, nul, aux}), 0);
  struct Case {
    const char* args;
    const char* shows;
    const char* absent;  // what must not be left on drive C: (below work_)
  } cases[] = {
      {"-F BOMB", "Cannot read from file", "KEL/CRAFT/SMALL.TXT"},
      {"-F FAR", "Cannot read from file", "KEL/CRAFT/BIG.BIN"},
      {"-F TOP", "Cannot read from file", "KEL/CRAFT/BIG.BIN"},
      {"-F ZERO", "Cannot read from file", "KEL/CRAFT/BIG.BIN"},
      {"-F EMPTY", "Cannot read from file", "KEL/CRAFT/BIG.BIN"},
      {"-F DEVCON", "Cannot open file C:\\KEL\\CON\\C.TXT", "KEL/CON"},
      {"-F DEVNUL", "Cannot creat subdirectory C:\\KEL\\NUL\\X", "KEL/NUL"},
      {"-F DEVAUX", "Cannot creat subdirectory C:\\AUX.DAT\\SUB", "AUX.DAT"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(work_ + "/KEL");
    int status = -1;
    Watchdog watchdog(c.args, 300);  // a bomb must not run on
    std::string out = run(c.args, &status);
    EXPECT_EQ(status, 2) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.args << "\n" << out;
    EXPECT_NE(out.find("FAILED"), std::string::npos) << c.args << "\n" << out;
    EXPECT_FALSE(std::filesystem::exists(work_ + "/" + c.absent)) << c.args;
  }
}

// A fatal message while a named archive's headers are read ends the run (status
// 255, as at any start-up failure); the summary says so instead of "installed".
TEST_F(InstallerNamedTest, AFatalEndOfADirectInstallIsSummarisedAsItHappened) {
  std::string good = program("GOOD", "#DIR GOOD\n", {{"G.TXT", "g"}});
  std::vector<uint8_t> trunc = build_arj({stored_member("T.TXT", {'t'})}, "#DIR TRUNC");
  // Cut inside the member's header: its comment read (main header) is whole.
  size_t main_end = 4 + (trunc[2] | (trunc[3] << 8)) + 4 + 2;
  trunc.resize(main_end + 10);
  write_file(dist_ + "/TRUNC.ARJ", trunc);
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {good}), 0);
  int status = -1;
  std::string out = run("-F TRUNC -F GOOD", &status);
  EXPECT_EQ(status, 255) << out;
  EXPECT_NE(out.find("Cannot read from file"), std::string::npos) << out;
  EXPECT_NE(out.find("kelinst: TRUNC.ARJ FAILED"), std::string::npos) << out;
  EXPECT_NE(out.find("kelinst: not tried: GOOD.ARJ"), std::string::npos) << out;
  EXPECT_EQ(out.find("installed into"), std::string::npos) << out;
}

// A file in place with the member's date and time is skipped; the install is
// complete only when its content is the member's.
TEST_F(InstallerNamedTest, ASkippedFileThatDiffersMakesTheInstallIncomplete) {
  std::string text(3000, 'x');
  for (size_t i = 0; i < text.size(); i += 50) text[i] = '\n';
  std::string same = program("SAME", "#DIR SAME\n", {{"T.TXT", text}, {"B.BIN", "binary"}}, "--text '*.TXT'");
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {same}), 0);
  int status = -1;
  std::string first = run("-F SAME", &status);
  ASSERT_EQ(status, 0) << first;
  std::string again = run("-F SAME", &status);
  EXPECT_EQ(status, 0) << again;  // the same files: installed
  EXPECT_NE(again.find("C:\\KEL\\SAME\\B.BIN skipped"), std::string::npos) << again;
  // Other content of the same length, the date and time kept.
  std::string path = work_ + "/KEL/SAME/B.BIN";
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  write_file(path, std::string("BINARY"));
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  std::string differs = run("-F SAME", &status);
  EXPECT_EQ(status, 2) << differs;
  EXPECT_NE(differs.find("B.BIN skipped"), std::string::npos) << differs;
  EXPECT_EQ(read_file(path), std::vector<uint8_t>({'B', 'I', 'N', 'A', 'R', 'Y'}));  // never overwritten
}

// The same for members split across volumes: every part of a file in place is
// read back, none is written into it, and a difference in a later part counts.
TEST_F(InstallerNamedTest, ASplitFileInPlaceIsReadBackPartByPart) {
  std::string noise, text;
  uint32_t seed = 7;
  for (int i = 0; i < 50000; ++i) noise.push_back(static_cast<char>((seed = seed * 1103515245 + 12345) >> 24));
  for (int i = 0; text.size() < 45000; ++i) text += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  std::string set = program("SET", "#DIR SET\n", {{"BIG.BIN", noise}, {"T.TXT", text}},
                            "--text '*.TXT' --volume-size 20000");
  std::string host = program("HOST", "#DIR HOST\n", {{"H.TXT", "h"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {host}), 0);
  for (const auto& e : std::filesystem::directory_iterator(src_))
    if (e.path().stem() == "SET") std::filesystem::copy_file(e.path(), dist_ + "/" + e.path().filename().string());
  ASSERT_TRUE(file_exists(dist_ + "/SET.A02"));
  int status = -1;
  std::string first = run("-F SET", &status);
  ASSERT_EQ(status, 0) << first;
  std::vector<uint8_t> big = read_file(work_ + "/KEL/SET/BIG.BIN"), txt = read_file(work_ + "/KEL/SET/T.TXT");
  std::string again = run("-F SET", &status);
  EXPECT_EQ(status, 0) << again;
  EXPECT_NE(again.find("BIG.BIN skipped"), std::string::npos) << again;
  EXPECT_NE(again.find("T.TXT skipped"), std::string::npos) << again;
  EXPECT_EQ(read_file(work_ + "/KEL/SET/BIG.BIN"), big);
  EXPECT_EQ(read_file(work_ + "/KEL/SET/T.TXT"), txt);
  // A byte near the end (in the last part) changed, the date and time kept.
  for (const char* name : {"BIG.BIN", "T.TXT"}) {
    std::string path = work_ + "/KEL/SET/" + name;
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::vector<uint8_t> bytes = read_file(path);
    bytes[bytes.size() - 3] ^= 0x20;
    write_file(path, bytes);
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::string differs = run("-F SET", &status);
    EXPECT_EQ(status, 2) << name << "\n" << differs;
    EXPECT_EQ(read_file(path), bytes) << name;  // never written into
    bytes[bytes.size() - 3] ^= 0x20;
    write_file(path, bytes);
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
}

TEST_F(InstallerNamedTest, CommandLineErrors) {
  std::string game = program("GAME", "#DIR GAME\n", {{"G.TXT", "g"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {game}), 0);
  struct Case {
    const char* args;
    int status;
    const char* shows;
  } cases[] = {
      {"-X foo", 1, "Illegal flag X\nUsage : SETUP [flags]"},
      {"-x", 1, "Illegal flag x"},
      {"-W", 1, "Select source-drive !\n\nUsage : SETUP [flags]"},
      {"'-WA:\\'", 1, "Illegal drive selection A:\\ !"},
      {"/w a: -F GAME", 0, "Press any key when you have finished inserting the disk\nto install into drive a:\\ !"},
      {"foo - / -F GAME", 0, "File C:\\KEL\\GAME\\G.TXT"},
  };
  for (const auto& c : cases) {
    int status = -1;
    std::string out = run(c.args, &status);
    EXPECT_EQ(status, c.status) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.args << "\n" << out;
  }
  // -X foo consumed foo: no archive named foo was looked for.
  int status = -1;
  EXPECT_EQ(run("-X GAME", &status).find("Please insert"), std::string::npos);
}

TEST_F(InstallerNamedTest, WithoutCatalogTheInstallerStops) {
  std::vector<uint8_t> arj = build_arj({stored_member("X", {'x'})}, "#DIR X\n");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> behind_ten;
  for (int i = 0; i < 10; ++i) behind_ten.push_back({"P" + std::to_string(i) + ".ARJ", arj});
  behind_ten.push_back({"RESOURCE.ARJ", catalog_archive()});
  ArjMember damaged =
      stored_member("INST_ENG.RSC", std::vector<uint8_t>(kShippedCatalog, kShippedCatalog + kShippedCatalogSize));
  damaged.crc ^= 1;
  std::vector<uint8_t> damaged_catalog = build_arj({damaged}, "", 0, "RESOURCE.ARJ");
  std::vector<uint8_t> empty_catalog = build_arj({stored_member("INST_ENG.RSC", {})}, "", 0, "RESOURCE.ARJ");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> records;
    bool signatures;
  } cases[] = {
      {"wrong signatures", {{"RESOURCE.ARJ", catalog_archive()}}, false},
      {"catalog behind the tenth program", behind_ten, true},
      {"lower-case name is a program", {{"resource.arj", catalog_archive()}}, true},
      {"catalog failing its CRC", {{"RESOURCE.ARJ", damaged_catalog}}, true},
      {"empty catalog", {{"RESOURCE.ARJ", empty_catalog}}, true},
  };
  for (const auto& c : cases) {
    write_raw_image(dist_ + "/SETUP.EXE", c.records, "ZQ", c.signatures);
    int status = -1;
    std::string out = run("-F P0", &status);
    EXPECT_EQ(status, 255) << c.what;
    EXPECT_EQ(out, "Cannot read Messages !\n") << c.what;
  }
  write_file(dist_ + "/SETUP.EXE", "not even an executable");
  int status = -1;
  EXPECT_EQ(run("", &status), "Cannot read Messages !\n");
  EXPECT_EQ(status, 255);
}

TEST_F(InstallerNamedTest, MenuModeWithoutATerminal) {
  std::string game = program("GAME", "#DIR GAME\n", {{"G.TXT", "g"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {game}), 0);
  int status = -1;
  std::string out = run("", &status);
  EXPECT_EQ(status, 255);
  EXPECT_EQ(out, "Searching for archives ...Illegal video mode\nInitialisation-error. Use online-mode (-f<name>)!");
}

TEST_F(InstallerNamedTest, KelinstUsage) {
  int status = -1;
  std::string out = run_output(kKelinst + " 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("usage: kelinst IMAGE"), std::string::npos);
  // An image on no mapped drive.
  std::string game = program("GAME", "#DIR GAME\n", {{"G.TXT", "g"}});
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {game}), 0);
  out = run("", &status, "KEL_DRIVE_A=" + src_);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("lies on no mapped drive"), std::string::npos) << out;
}

}  // namespace
}  // namespace kel
