// A skip over a member never moves backwards nor past the end of the archive
// file: a stated size that points there is a damaged archive (message 103), and
// every command that skips members ends instead of looping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arj_builder.h"
#include "installer_support.h"
#include "test_support.h"

namespace kel {
namespace {

struct SkipCase {
  const char* what;
  ArjMember member;
};

// Members that are skipped (a refused name, a refused member), stating a size
// that leads back to their own header or beyond the file.
std::vector<SkipCase> skip_cases() {
  ArjMember by_name = stored_member("..\\UP.TXT", {'u', 'p'});
  ArjMember garbled = stored_member("G.TXT", {'g', 'g'});
  garbled.flags = 0x01;
  std::vector<SkipCase> cases;
  for (const ArjMember& m : {by_name, garbled}) {
    // The header is 4 + basic + 4 + 2 bytes: stating minus that much leads back to it.
    size_t header = build_header(m, "").size();
    ArjMember back = m, beyond = m, far = m;
    back.stated_size = static_cast<uint32_t>(0u - header);
    beyond.stated_size = 1000;
    far.stated_size = 0x7FFFFFF0u;
    cases.push_back({"back to its own header", back});
    cases.push_back({"past the end", beyond});
    cases.push_back({"far past the end", far});
  }
  return cases;
}

TEST(MemberSkip, ASizeLeadingBackOrOutOfTheFileEndsTheArchiveAsDamaged) {
  TempDirs dirs;
  std::string dist = dirs.make("dist"), work = dirs.make("work");
  write_raw_image(dist + "/SETUP.EXE", {{"RESOURCE.ARJ", catalog_archive()}});
  for (const SkipCase& c : skip_cases()) {
    SCOPED_TRACE(c.member.name + ", " + c.what);
    write_file(dist + "/LOOP.ARJ", build_arj({stored_member("FIRST.TXT", {'1'}), c.member,
                                              stored_member("AFTER.TXT", {'a'})},
                                             "#DIR LOOP"));
    // The watchdog: a command that loops is stopped and shows as status 124.
    const std::string watchdog = "timeout 60 ";
    int status = -1;
    std::string out = run_kelinst(work, "KEL_DRIVE_C=" + work + " " + watchdog, dist + "/SETUP.EXE -F LOOP", &status);
    EXPECT_NE(status, 124);
    EXPECT_NE(out.find("Cannot read from file"), std::string::npos) << out.substr(0, 2000);
    EXPECT_LT(out.size(), 4000u);
    EXPECT_TRUE(file_exists(work + "/KEL/LOOP/FIRST.TXT"));
    EXPECT_FALSE(file_exists(work + "/KEL/LOOP/AFTER.TXT"));
    for (const char* command : {" list ", " test ", " extract "}) {
      std::string extra = std::string(command) == " extract " ? " " + dirs.path("out") : "";
      out = run_output(watchdog + kKelpackBinary + command + dist + "/LOOP.ARJ" + extra + " 2>&1", &status);
      EXPECT_EQ(status, 1) << command << out.substr(0, 2000);
      EXPECT_LT(out.size(), 4000u) << command;
    }
  }
}

TEST(MemberSkip, TruncatedArchivesAreDamageForEveryKelpackCommand) {
  TempDirs dirs;
  ArjMember one = stored_member("ONE.TXT", {'o', 'n', 'e'}), two = stored_member("TWO.TXT", {'t', 'w', 'o'});
  std::vector<uint8_t> whole = build_arj({one, two});
  ArjMember main;
  main.name = "TEST.ARJ";
  main.file_type = 2;
  size_t m = build_header(main, "").size(), h1 = build_header(one, "").size(), h2 = build_header(two, "").size();
  // Inside the main header, a member header, a member's data, the end mark.
  for (size_t length : {m / 2, m + 3, m + h1 / 2, m + h1 + 1, m + h1 + 3 + h2 / 2, m + h1 + 3 + h2 + 2,
                        whole.size() - 2}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
    write_file(dirs.path("CUT.ARJ"), cut);
    for (const char* command : {" list ", " test ", " extract "}) {
      std::string extra = std::string(command) == " extract " ? " " + dirs.path("out") : "";
      int status = -1;
      std::string out =
          run_output("timeout 60 " + kKelpackBinary + command + dirs.path("CUT.ARJ") + extra + " 2>&1", &status);
      EXPECT_EQ(status, 1) << command << out;
    }
  }
}

}  // namespace
}  // namespace kel
