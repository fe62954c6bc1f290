// kelpack's progress line: drawn on standard error when that is a terminal
// (a pseudo-terminal from script(1) here), never with --quiet or into a pipe or
// file, and never mixed into standard output.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "installer_support.h"
#include "test_support.h"

namespace kel {
namespace {

// Runs command with standard error (and input) on a fresh terminal; returns what
// the terminal received.
std::string on_a_terminal(const std::string& command) {
  return run_output("script -qec '" + command + "' /dev/null </dev/null");
}

TEST(KelpackProgress, DrawnOnATerminalOnlyAndNeverIntoStandardOutput) {
  if (run_command("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script is not installed";
  TempDirs dirs;
  // Noise, stored as it is: the archive and the tree are both 3.0 MiB, the total
  // the line counts towards.
  std::string tree = dirs.make("tree");
  std::mt19937 rng(3);
  std::vector<uint8_t> noise(3u << 20);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  write_file(tree + "/NOISE.DAT", noise);
  std::string archive = dirs.path("NOISE.ARJ");
  ASSERT_EQ(pack_archive(archive, tree, "#DIR N"), 0);

  const std::regex line(R"(\r\[[#.]{30}\] +[0-9]{1,3}% [0-9.]+ (B|KiB|MiB) of 3\.0 MiB)");
  int run = 0;
  for (const std::string& args : {"create " + dirs.path("OUT") + "%.ARJ " + tree, "test " + archive,
                                  "extract " + archive + " " + dirs.path("x%")}) {
    auto with = [&](const std::string& flags) {
      std::string a = args;  // each run its own output
      if (size_t at = a.find('%'); at != std::string::npos) a.replace(at, 1, std::to_string(run++));
      return kKelpackBinary + " " + a + flags;
    };
    std::string plain_out = dirs.path("plain.out"), plain_err = dirs.path("plain.err"), tty_out = dirs.path("tty.out");
    ASSERT_EQ(run_command(with(" >" + plain_out + " 2>" + plain_err)), 0) << args;
    std::string shown = on_a_terminal(with(" >" + tty_out));
    EXPECT_TRUE(std::regex_search(shown, line)) << args << "\n" << shown;
    // The line is cleared at the end, and standard output is what it is without it.
    EXPECT_EQ(shown.substr(shown.size() - std::min<size_t>(shown.size(), 4)), "\r\x1b[K") << args;
    EXPECT_EQ(read_file(tty_out), read_file(plain_out)) << args;
    EXPECT_EQ(read_file(plain_err).size(), 0u) << args;
    EXPECT_EQ(on_a_terminal(with(" --quiet >" + tty_out)), "") << args;
    EXPECT_EQ(read_file(tty_out), read_file(plain_out)) << args;
  }
}

}  // namespace
}  // namespace kel
