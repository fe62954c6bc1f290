// kelpack ended by a signal in the middle of its work: what it was writing is
// removed, and every file that was there before is as it was.
//
// "The middle" is made certain without guessing at speed: the test waits until
// kelpack is writing (its temporary archive exists, or it holds the member's
// file open), stops it there, checks that it still is, and only then sends the
// signal and lets it go on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "arj_builder.h"
#include "installer_support.h"
#include "test_support.h"
#include "watchdog.h"

extern char** environ;

namespace kel {
namespace {

namespace fs = std::filesystem;

// Starts kelpack with these arguments and these additions to the environment,
// its output discarded and the ending signals at their default (whatever the
// test runner set).
pid_t start_kelpack(const std::vector<std::string>& args, const std::vector<std::string>& more_environment = {}) {
  std::vector<std::string> environment_text = more_environment;
  for (char** e = environ; *e != nullptr; ++e) environment_text.push_back(*e);  // the first of a name wins
  std::vector<char*> environment;
  for (std::string& e : environment_text) environment.push_back(e.data());
  environment.push_back(nullptr);
  std::vector<std::string> argv_text = {kKelpackBinary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environment.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Waits until writing() holds while kelpack runs, then stops it there. False when
// kelpack ended first (it was done before it could be caught writing).
bool stop_while(pid_t pid, const std::function<bool()>& writing) {
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    if (!writing()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    ::kill(pid, SIGSTOP);
    ::waitpid(pid, &status, WUNTRACED);
    if (writing()) return true;
    ::kill(pid, SIGCONT);
  }
}

// Sends the signal to the stopped kelpack, lets it go on and returns how it ended.
int end_with(pid_t pid, int signal_number) {
  ::kill(pid, signal_number);
  ::kill(pid, SIGCONT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The temporary outputs kelpack makes beside its outputs.
bool temporary_in(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().find(".kelpack-") != std::string::npos) return true;
  return false;
}

// Whether the process holds host_path open.
bool holds_open(pid_t pid, const std::string& host_path) {
  std::error_code ec;
  std::string wanted = fs::weakly_canonical(host_path, ec).string();
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    if (fs::read_symlink(e.path(), ec).string() == wanted) return true;
  return false;
}

TEST(KelpackInterrupted, CreateRemovesItsTemporaryArchivesAndKeepsTheOldOne) {
  Watchdog watchdog("kelpack create interrupted");
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  std::mt19937 rng(9);
  // Noise, stored: the archive is written from its first 4 MiB on (and a volume
  // of 1440K at a time) while the rest is read.
  std::vector<uint8_t> data(16u << 20);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  write_file(tree + "/BIG.DAT", data);
  const struct {
    const char* options;
    int signal_number;
  } cases[] = {{"", SIGINT}, {"", SIGTERM}, {"--volume-size 1440K", SIGINT}, {"--volume-size 1440K", SIGTERM}};
  for (const auto& c : cases) {
    std::string what = std::string(c.options) + " " + strsignal(c.signal_number);
    std::string out = dirs.make("out");
    // The user's archive under the name the run writes.
    ASSERT_EQ(pack_archive(out + "/SET.ARJ", dirs.make("small"), "#DIR SMALL"), 0);
    auto before = tree_of(out);
    std::vector<std::string> args = {"create"};
    if (*c.options != '\0') args.insert(args.end(), {"--volume-size", "1440K"});
    args.insert(args.end(), {out + "/SET.ARJ", tree});
    pid_t pid = start_kelpack(args);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(stop_while(pid, [&] { return temporary_in(out); })) << what << ": ended before it wrote";
    int status = end_with(pid, c.signal_number);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << what << ": status " << status;
    EXPECT_FALSE(temporary_in(out)) << what;
    EXPECT_EQ(tree_of(out), before) << what;
    fs::remove_all(out);
  }
}

// A signal just after the temporary file is made, before kelpack has noted it
// for removal (the first output is made before any handler is in place): the
// file is removed all the same.
TEST(KelpackInterrupted, ASignalRightAfterTheTemporaryFileIsMadeStillRemovesIt) {
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  write_tree(tree, {{"GAME.EXE", "game"}});
  std::string out = dirs.make("out");
  ASSERT_EQ(pack_archive(out + "/GAME.ARJ", tree, "#DIR GAME"), 0);
  auto before = tree_of(out);
  const std::vector<std::string> runs[] = {{"create", out + "/GAME.ARJ", tree},
                                           {"image", "--output", out + "/SETUP.EXE", out + "/GAME.ARJ"}};
  for (const auto& args : runs) {
    for (int signal_number : {SIGINT, SIGTERM}) {
      std::string what = args[0] + " " + strsignal(signal_number);
      // The sanitizers' runtime would refuse to start behind a preloaded library.
      pid_t pid = start_kelpack(args, {"LD_PRELOAD=" + std::string(KEL_BINARY_DIR) + "/libkel_raise_after_mkstemp.so",
                                       "KEL_RAISE_AFTER_MKSTEMP=" + std::to_string(signal_number),
                                       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
      ASSERT_GT(pid, 0);
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << what << ": status " << status;
      EXPECT_EQ(tree_of(out), before) << what;
    }
  }
}

TEST(KelpackInterrupted, ExtractRemovesTheFileItWasWritingAndKeepsTheRest) {
  Watchdog watchdog("kelpack extract interrupted");
  TempDirs dirs;
  // About 100 MB from an archive of 1.2 MB: long enough to write that it is
  // caught holding the file.
  std::string archive = dirs.path("BIG.ARJ");
  write_file(archive, build_arj({stored_member("SMALL.TXT", {'s'}), long_matches_member("BIG.DAT", 400000)}));
  for (int signal_number : {SIGINT, SIGTERM}) {
    std::string what = strsignal(signal_number);
    std::string out = dirs.make("out");
    write_file(out + "/KEEP.TXT", "the user's file");
    pid_t pid = start_kelpack({"extract", archive, out});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(stop_while(pid, [&] { return holds_open(pid, out + "/BIG.DAT"); }))
        << what << ": ended before it wrote";
    int status = end_with(pid, signal_number);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << what << ": status " << status;
    EXPECT_FALSE(file_exists(out + "/BIG.DAT")) << what;
    // The member written before and the user's file stay.
    EXPECT_EQ(read_file(out + "/SMALL.TXT"), std::vector<uint8_t>{'s'}) << what;
    EXPECT_EQ(read_file(out + "/KEEP.TXT").size(), 15u) << what;
    fs::remove_all(out);
  }
}

}  // namespace
}  // namespace kel
