// kelinst as scripts call it: help and version, the hint for a host path given
// as a flag value, and a direct install's output that ends with a line feed and
// its summary on standard error.
#include <gtest/gtest.h>

#include "installer_support.h"
#include "test_support.h"

namespace kel {
namespace {

TEST(KelinstCommandLine, HelpVersionAndTheHostPathHint) {
  TempDirs dirs;
  std::string tree = dirs.make("game");
  write_tree(tree, {{"GAME.EXE", "game"}});
  ASSERT_EQ(pack_archive(dirs.path("GAME.ARJ"), tree, "#TITLE Game\n#DIR GAME"), 0);
  ASSERT_EQ(pack_image(dirs.path("SETUP.EXE"), {dirs.path("GAME.ARJ")}), 0);
  std::string c = dirs.make("c");
  struct Case {
    std::string args;
    int status;
    const char* shown;  // on standard output and standard error together
  } cases[] = {
      {"--help", 0, "Usage: kelinst IMAGE"},
      {"--version", 0, "kelinst (kel) "},
      {"", 1, "usage: kelinst IMAGE"},
      {dirs.path("NONE.EXE"), 1, "NONE.EXE: no such installer image"},
      {dirs.path("SETUP.EXE") + " -FGAME -O /opt/x", 0,
       "/opt/x: flags take DOS paths, e.g. -OC:\\GAMES; drives map with KEL_DRIVE_<L>"},
      {dirs.path("SETUP.EXE") + " -FGAME -O/opt/x", 0, "/opt/x: flags take DOS paths"},
  };
  for (const Case& k : cases) {
    int status = -1;
    std::string out = run_output("cd " + c + " && KEL_DRIVE_C=" + c + " " + kKelinst + " " + k.args +
                                     " </dev/null 2>&1",
                                 &status);
    EXPECT_EQ(status, k.status) << k.args << "\n" << out;
    EXPECT_NE(out.find(k.shown), std::string::npos) << k.args << "\n" << out;
  }
  int status = -1;
  std::string out = run_output("KEL_DRIVE_C=" + c + " " + kKelinst + " " + dirs.path("SETUP.EXE") +
                                   " -FGAME </dev/null 2>/dev/null",
                               &status);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n') << out;

  // The summary on standard error: where each named archive went, which failed.
  std::string summary = run_output("KEL_DRIVE_C=" + c + " " + kKelinst + " " + dirs.path("SETUP.EXE") +
                                       " -FGAME -FNOPE </dev/null 2>&1 >/dev/null",
                                   &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(summary.find("kelinst: GAME.ARJ installed into " + c + "/KEL/GAME\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("kelinst: NOPE.ARJ FAILED\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("kelinst: 1 of 2 named archives not installed completely"), std::string::npos) << summary;
}

}  // namespace
}  // namespace kel
