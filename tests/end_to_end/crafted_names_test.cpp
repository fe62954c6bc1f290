// Crafted member names run through the installer and through kelpack extract:
// nothing is written outside the target, nothing of the user's is deleted, and
// every refused name is reported as skipped.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "arj_builder.h"
#include "installer_support.h"
#include "test_support.h"

namespace kel {
namespace {

struct CraftedName {
  std::string stored;
  std::string placed;  // path below the target (host, upper case), "" when refused
};

const std::vector<CraftedName>& crafted_names() {
  static const std::vector<CraftedName> names = {
      {"\\C:\\ESC1.TXT", "ESC1.TXT"},
      {"C:D:\\ESC2.TXT", "ESC2.TXT"},
      {"C:C:ESC3.TXT", "ESC3.TXT"},
      {"/A:/ONA.TXT", "ONA.TXT"},
      {"\\A:\\SETUP.EXE", "SETUP.EXE"},
      {"..\\..\\VICTIM.TXT", ""},
      {"SUB\\..\\..\\VICTIM.TXT", ""},
      {"C:..\\VICTIM.TXT", ""},
      {"./DOT.TXT", ""},
      {"CON", ""},
      {"nul.txt", ""},
      {"AUX", ""},
      {"PRN.DAT", ""},
      {"COM1", ""},
      {"LPT9.TXT", ""},
      {"CON\\X.TXT", ""},
      {"COM0.TXT", "COM0.TXT"},
      {"TRAIL.", ""},
      {"...", ""},
      {"DIR.\\X.TXT", ""},
      {"", ""},
      {"\\\\", ""},
      {"C:", ""},
      {"A?.TXT", ""},
      {"*.*", ""},
      {"A|B.TXT", ""},
      {"\x1b]0;TITLE\x07.TXT", ""},
      {"LINE\nFEED.TXT", ""},
      {"\x80\xe5\xff.TXT", "\x80\xe5\xff.TXT"},
      {"DEEP/er\\X.TXT", "DEEP/ER/X.TXT"},
      {std::string(79, 'L'), ""},
      {std::string(80, 'M'), ""},
      {std::string(255, 'N'), ""},
  };
  return names;
}

std::vector<uint8_t> content_of(size_t index) {
  std::string text = "member " + std::to_string(index);
  return {text.begin(), text.end()};
}

// The crafted archive with its install script.
std::vector<uint8_t> crafted_archive() {
  std::vector<ArjMember> members;
  for (size_t i = 0; i < crafted_names().size(); ++i)
    members.push_back(stored_member(crafted_names()[i].stored, content_of(i)));
  return build_arj(members, "#DIR EVIL");
}

// A directory member and a file member with one name, then a file inside it.
std::vector<uint8_t> same_name_archive() {
  ArjMember folder = stored_member("SAME", {});
  folder.file_type = 3;
  return build_arj({folder, stored_member("SAME", {'f'}), stored_member("SAME\\IN.TXT", {'i'})}, "#DIR TWIN");
}

class CraftedNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dist_ = dirs_.make("dist");
    work_ = dirs_.make("work");
    other_ = dirs_.make("d");
    out_ = dirs_.make("out");
    // What the user has: files a crafted name would reach.
    for (const std::string& dir : {dist_, work_, work_ + "/KEL", other_, dirs_.root()})
      for (const char* name : {"VICTIM.TXT", "ESC1.TXT", "ESC2.TXT", "ESC3.TXT", "ONA.TXT", "SETUP.EXE"})
        write_file(dir + "/" + name, "the user's " + std::string(name));
    write_file(work_ + "/.bashrc", "the user's shell");
  }

  // Everything below the temporary root except the given target folder.
  std::map<std::string, std::vector<uint8_t>> outside(const std::string& target_rel) {
    auto all = tree_of(dirs_.root());
    std::map<std::string, std::vector<uint8_t>> rest;
    std::string prefix = target_rel + "/";
    for (auto& [path, bytes] : all)
      if (path.rfind(prefix, 0) != 0) rest[path] = bytes;
    return rest;
  }

  // The outcome of one run: placed names hold their member, refused ones are
  // reported, and the rest of the disk is as before.
  void expect_outcome(const std::string& target, const std::string& output) {
    size_t refused = 0;
    for (size_t i = 0; i < crafted_names().size(); ++i) {
      const CraftedName& n = crafted_names()[i];
      if (n.placed.empty()) {
        ++refused;
      } else {
        EXPECT_EQ(read_file(target + "/" + n.placed), content_of(i)) << n.placed;
      }
    }
    size_t skipped = 0;
    for (size_t at = output.find(" skipped"); at != std::string::npos; at = output.find(" skipped", at + 1)) ++skipped;
    EXPECT_EQ(skipped, refused) << output;
    for (const char* shown : {"..\\..\\VICTIM.TXT skipped", "CON skipped", "nul.txt skipped", "TRAIL. skipped",
                              "?]0;TITLE?.TXT skipped", "LINE?FEED.TXT skipped"})
      EXPECT_NE(output.find(shown), std::string::npos) << shown << "\n" << output;
    expect_no_control_bytes(output);
  }

  static void expect_no_control_bytes(const std::string& output) {
    for (unsigned char c : output) {
      if (c != '\n') {
        EXPECT_TRUE(c >= 32 && c != 127) << static_cast<int>(c) << " in\n" << output;
      }
    }
  }

  TempDirs dirs_;
  std::string dist_, work_, other_, out_;
};

TEST_F(CraftedNamesTest, TheInstallerKeepsEveryNameBelowTheTarget) {
  write_raw_image(dist_ + "/SETUP.EXE", {{"RESOURCE.ARJ", catalog_archive()}});
  write_file(dist_ + "/EVIL.ARJ", crafted_archive());
  write_file(dist_ + "/TWIN.ARJ", same_name_archive());
  auto before = tree_of(dirs_.root());
  std::string env = "KEL_DRIVE_C=" + work_ + " KEL_DRIVE_D=" + other_;
  int status = -1;
  std::string out = run_kelinst(work_, env, dist_ + "/SETUP.EXE -F EVIL", &status);
  expect_outcome(work_ + "/KEL/EVIL", out);
  // The twin: the folder entry is refused, the file is made, the member that
  // needs a folder of that name cannot be written.
  out = run_kelinst(work_, env, dist_ + "/SETUP.EXE -F TWIN", &status);
  EXPECT_NE(out.find("C:\\KEL\\TWIN\\SAME skipped"), std::string::npos) << out;
  EXPECT_EQ(read_file(work_ + "/KEL/TWIN/SAME"), std::vector<uint8_t>{'f'});
  // Nothing outside the two targets changed; the image and archives are still there.
  auto after = outside("WORK/KEL/EVIL");
  for (auto it = after.begin(); it != after.end();)
    it = it->first.rfind("WORK/KEL/TWIN/", 0) == 0 ? after.erase(it) : std::next(it);
  EXPECT_EQ(after, before);
}

TEST_F(CraftedNamesTest, KelpackExtractKeepsEveryNameBelowTheFolder) {
  write_file(dist_ + "/EVIL.ARJ", crafted_archive());
  auto before = tree_of(dirs_.root());
  int status = -1;
  std::string out = run_output("cd " + work_ + " && " + kKelpackBinary + " extract " + dist_ + "/EVIL.ARJ " + out_ +
                                   " 2>&1",
                               &status);
  EXPECT_EQ(status, 1) << out;  // refused members make the extraction a failure
  expect_outcome(out_, out);
  EXPECT_EQ(outside("OUT"), before);
}

// The twin through both: the folder entry is refused, the file is made, and the
// member below the name cannot be opened (a file stands where its folder would):
// it is reported and written nowhere, and the run is a failure.
TEST_F(CraftedNamesTest, TheTwinEndsAlikeInTheInstallerAndInKelpackExtract) {
  write_raw_image(dist_ + "/SETUP.EXE", {{"RESOURCE.ARJ", catalog_archive()}});
  write_file(dist_ + "/TWIN.ARJ", same_name_archive());
  auto before = tree_of(dirs_.root());
  const struct {
    const char* target_rel;  // below the temporary root
    const char* dos_target;
    int status;
  } runs[] = {{"WORK/KEL/TWIN", "C:\\KEL\\TWIN\\", 2}, {"OUT", "C:\\", 1}};
  for (const auto& r : runs) {
    int status = -1;
    std::string out = std::string(r.target_rel) == "OUT"
                          ? run_output(kKelpackBinary + " extract " + dist_ + "/TWIN.ARJ " + out_ + " 2>&1", &status)
                          : run_kelinst(work_, "KEL_DRIVE_C=" + work_, dist_ + "/SETUP.EXE -F TWIN", &status);
    std::string target = std::string(r.dos_target);
    EXPECT_EQ(status, r.status) << out;
    EXPECT_NE(out.find(target + "SAME skipped"), std::string::npos) << out;
    EXPECT_NE(out.find("Cannot open file " + target + "SAME\\IN.TXT"), std::string::npos) << out;
    // The one file made; the rest of the disk as it was.
    auto expected = before;
    expected[std::string(r.target_rel) + "/SAME"] = {'f'};
    before = tree_of(dirs_.root());
    EXPECT_EQ(before, expected) << out;
  }
}

TEST_F(CraftedNamesTest, KelpackListWarnsOfEveryNameNotWrittenAsStored) {
  write_file(dist_ + "/EVIL.ARJ", crafted_archive());
  int status = -1;
  std::string out = run_output(kKelpackBinary + " list " + dist_ + "/EVIL.ARJ 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  size_t refused = 0, warned = 0;
  for (const CraftedName& n : crafted_names()) refused += n.placed.empty() ? 1 : 0;
  for (size_t at = out.find("the installer skips this name"); at != std::string::npos;
       at = out.find("the installer skips this name", at + 1))
    ++warned;
  // The 79-character name fits on its own; only a target in front makes it too long.
  EXPECT_EQ(warned, refused - 1) << out;
  EXPECT_NE(out.find("the installer writes it below the target as ESC2.TXT"), std::string::npos) << out;
  expect_no_control_bytes(out);
  out = run_output(kKelpackBinary + " check " + dist_ + "/EVIL.ARJ 2>&1", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("LINE?FEED.TXT: the installer skips this name"), std::string::npos) << out;
  expect_no_control_bytes(out);
  out = run_output(kKelpackBinary + " image --force --output " + out_ + "/SETUP.EXE " + dist_ + "/EVIL.ARJ 2>&1",
                   &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("/EVIL.ARJ: ?]0;TITLE?.TXT: the installer skips this name"), std::string::npos) << out;
  expect_no_control_bytes(out);
}

}  // namespace
}  // namespace kel
