// README's "Making an installer of your own", followed literally: its shell
// blocks run as they stand in a fresh folder, with KEL pointing at this build.
// The menu and DOSBox lines, which wait for a person, are left out; the direct
// install stands in for them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "installer_support.h"
#include "test_support.h"

namespace kel {
namespace {

std::string walkthrough_script() {
  std::ifstream in(std::string(KEL_SOURCE_DIR) + "/README.md");
  std::string line, script;
  bool in_section = false, in_block = false;
  size_t indent = 0;  // a block inside a list item is indented as a whole; a copy of it is not
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) in_section = line == "## Making an installer of your own";
    if (!in_section) continue;
    std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (trimmed.rfind("```", 0) == 0) {
      in_block = !in_block && trimmed == "```sh";
      indent = line.size() - trimmed.size();
      continue;
    }
    if (!in_block) continue;
    line.erase(0, std::min(indent, line.size() - trimmed.size()));
    if (trimmed.rfind("KEL=", 0) == 0) continue;  // set by the test
    if (trimmed.find("dosbox ") != std::string::npos) continue;
    if (trimmed.find("kelinst\" dist/SETUP.EXE") != std::string::npos && trimmed.find("-F") == std::string::npos)
      continue;  // the menu
    script += line + "\n";
  }
  return script;
}

TEST(ReadmeWalkthrough, MakesAnImageThatInstalls) {
  std::string script = walkthrough_script();
  ASSERT_NE(script.find("kelpack\" create"), std::string::npos) << script;
  ASSERT_NE(script.find("kelpack\" image"), std::string::npos) << script;
  ASSERT_NE(script.find("-FGAME"), std::string::npos) << script;
  ASSERT_NE(script.find("kelpack\" disks"), std::string::npos) << script;
  TempDirs dirs;
  std::string work = dirs.make("walk");
  write_file(work + "/walk.sh", std::vector<uint8_t>(script.begin(), script.end()));
  int status = -1;
  std::string said = run_output("cd " + work + " && KEL=" + KEL_BINARY_DIR + " bash -e walk.sh </dev/null 2>&1", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said.find("warning"), std::string::npos) << said;
  EXPECT_EQ(said.find("note:"), std::string::npos) << said;
  EXPECT_TRUE(file_exists(work + "/dist/SETUP.EXE"));
  EXPECT_TRUE(file_exists(work + "/floppies/DISK1.IMG"));
  EXPECT_TRUE(file_exists(work + "/tryout/GAME.ARJ"));
  std::vector<uint8_t> readme = read_file(work + "/scratch/KEL/MYGAME/README.TXT");
  EXPECT_EQ(std::string(readme.begin(), readme.end()), "My Game, the best game.\r\n");
}

}  // namespace
}  // namespace kel
