// kelpack create and image: what they write is read by arj, 7-Zip, kelpack and
// the installer, for every method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "arj_builder.h"
#include "dosbox_support.h"
#include "installer_support.h"
#include "test_support.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

bool have(const char* tool) { return run_command(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }


// Data of several kinds: noise, runs, words, and mixtures, in sizes around the
// window and block edges.
std::vector<uint8_t> sample(std::mt19937& rng, size_t size, int kind) {
  std::vector<uint8_t> d;
  d.reserve(size);
  const char* words[] = {"install ", "the ", "program ", "directory ", "KEL ", "\r\n", "0000", "\xFF\xFE"};
  while (d.size() < size) {
    int k = kind == 3 ? static_cast<int>(rng() % 3) : kind;
    if (k == 0) {
      d.push_back(static_cast<uint8_t>(rng()));
    } else if (k == 1) {
      d.insert(d.end(), 1 + rng() % 400, static_cast<uint8_t>(rng()));
    } else {
      const char* w = words[rng() % 8];
      d.insert(d.end(), w, w + std::strlen(w));
    }
  }
  d.resize(size);
  return d;
}

TEST(KelpackCreate, RandomTreesRoundTripForEveryMethod) {
  TempDirs dirs;
  std::mt19937 rng(1994);
  std::string tree = dirs.make("tree");
  const size_t sizes[] = {0, 1, 2, 3, 255, 26623, 26624, 26625, 70000, 300000};
  int n = 0;
  for (size_t size : sizes) {
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<uint8_t> data = sample(rng, size, kind);
      std::string dir = (n % 3 == 0) ? "" : (n % 3 == 1 ? "SUB/" : "SUB/DEEP/");
      write_file(tree + "/" + dir + "F" + std::to_string(n++) + ".DAT", data);
    }
  }
  auto expected = tree_of(tree);
  // Every method quickly, and the best parse (the same for methods 1 to 3, as
  // the three share one format; -9 is its short form).
  const char* modes[] = {"--method 0", "--method 1",          "--method 2",          "--method 3", "--method 4",
                         "--method 1 --best", "--method 3 -9", "--method 4 --best"};
  int n_mode = 0;
  for (const char* mode : modes) {
    std::string archive = dirs.path("M" + std::to_string(n_mode++) + ".ARJ");
    ASSERT_EQ(run_command(kKelpackBinary + " create " + mode + " " + archive + " " + tree + " >/dev/null 2>&1"), 0)
        << mode;
    EXPECT_EQ(run_command(kKelpackBinary + " test " + archive + " >/dev/null"), 0) << mode;
    EXPECT_EQ(run_command(kKelpackBinary + " test --clear " + archive + " >/dev/null"), 0) << mode;
    std::string out = dirs.make("out" + std::to_string(n_mode));
    EXPECT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + out + " >/dev/null"), 0) << mode;
    EXPECT_EQ(tree_of(out), expected) << mode;
    if (have("arj")) {
      EXPECT_EQ(run_command("arj t " + archive + " >/dev/null 2>&1"), 0) << mode;
      std::string by_arj = dirs.make("arj" + std::to_string(n_mode));
      EXPECT_EQ(run_command("cd " + by_arj + " && arj x -y " + archive + " >/dev/null 2>&1"), 0) << mode;
      EXPECT_EQ(tree_of(by_arj), expected) << mode;
    }
    if (have("7zz")) {
      EXPECT_EQ(run_command("7zz t " + archive + " >/dev/null 2>&1"), 0) << mode;
    }
  }
}

// Files of 8 MiB and more are packed a stretch of 1 MiB at a time: matches
// reach back across a stretch's edge, a file that does not shrink is stored in
// place of its packed form, and the small file after them still lands behind.
TEST(KelpackCreate, LargeFilesArePackedAStretchAtATime) {
  TempDirs dirs;
  std::mt19937 rng(2026);
  std::string tree = dirs.make("tree");
  write_file(tree + "/BIG.DAT", sample(rng, (9u << 20) + 12345, 3));
  write_file(tree + "/SUB/NOISE.BIN", sample(rng, (8u << 20) + 1, 0));
  write_file(tree + "/SUB/AFTER.TXT", sample(rng, 3000, 2));
  auto expected = tree_of(tree);
  // The best parse too: each stretch's matches reach back into the one before.
  const char* modes[] = {"--method 0", "--method 1", "--method 2", "--method 3", "--method 4", "--method 4 --best"};
  for (int method = 0; method < 6; ++method) {
    std::string mode = modes[method];
    std::string archive = dirs.path("L" + std::to_string(method) + ".ARJ");
    ASSERT_EQ(run_command(kKelpackBinary + " create " + mode + " " + archive + " " + tree + " >/dev/null 2>&1"), 0)
        << mode;
    EXPECT_EQ(run_command(kKelpackBinary + " test " + archive + " >/dev/null"), 0) << mode;
    std::string out = dirs.make("out" + std::to_string(method));
    EXPECT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + out + " >/dev/null"), 0) << mode;
    EXPECT_EQ(tree_of(out), expected) << mode;
    // The compressible file shrinks; the noise is stored, not grown.
    std::string listing = run_output(kKelpackBinary + " list " + archive);
    EXPECT_NE(listing.find("stored    8388609    8388609"), std::string::npos) << mode << listing;
    if (method != 0) {
      EXPECT_LT(fs::file_size(archive), (8u << 20) + (7u << 20)) << mode;
    }
    if (have("arj")) {
      EXPECT_EQ(run_command("arj t " + archive + " >/dev/null 2>&1"), 0) << mode;
    }
  }
}

TEST(KelpackCreate, ArjGivesTheTreeBackAndShowsTheComment) {
  if (!have("arj")) GTEST_SKIP() << "arj is not installed";
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  write_tree(tree, {{"README.TXT", "read me\nplease\n"}, {"BIN/GAME.EXE", std::string(40000, 'g')}});
  std::string archive = dirs.path("GAME.ARJ");
  ASSERT_EQ(pack_archive(archive, tree, "#TITLE Game\n#DIR GAME\n#DESC About the game\n", "--text '*.TXT'"), 0);
  EXPECT_NE(run_output("arj l " + archive).find("#TITLE Game"), std::string::npos);
  std::string out = dirs.make("arj");
  ASSERT_EQ(run_command("cd " + out + " && arj x -y " + archive + " >/dev/null"), 0);
  EXPECT_EQ(tree_of(out), tree_of(tree));
  // The text member is installed with CR LF.
  std::string ours = dirs.make("ours");
  ASSERT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + ours + " >/dev/null"), 0);
  std::vector<uint8_t> text = read_file(ours + "/README.TXT");
  EXPECT_EQ(std::string(text.begin(), text.end()), "read me\r\nplease\r\n");
}

// A file packed as text comes out with CR LF ends whichever ends it had: one that
// has them already is stored as it is (as text it would come out with CR CR LF);
// one with both kinds is packed as text, with a warning.
TEST(KelpackCreate, TextFilesComeOutWithOneCrPerLine) {
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  struct Case {
    const char* name;
    std::string content, installed, said;
  } cases[] = {
      {"LF.TXT", "a\nb\n", "a\r\nb\r\n", ""},
      {"CRLF.TXT", "a\r\nb\r\n", "a\r\nb\r\n", "CRLF.TXT ends its lines in CR LF already"},
      {"MIXED.TXT", "a\r\nb\n", "a\r\r\nb\r\n", "MIXED.TXT ends some lines in CR LF and some in LF"},
      {"NOLINE.TXT", "a\rb", "a\rb", ""},
  };
  for (const Case& k : cases) write_tree(tree, {{k.name, k.content}});
  std::string archive = dirs.path("T.ARJ");
  int status = -1;
  std::string said = run_output(kKelpackBinary + " create --text '*.TXT' " + archive + " " + tree + " 2>&1 >/dev/null",
                                &status);
  ASSERT_EQ(status, 0) << said;
  std::string out = dirs.make("out");
  ASSERT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + out + " >/dev/null"), 0);
  for (const Case& k : cases) {
    std::vector<uint8_t> got = read_file(out + "/" + k.name);
    EXPECT_EQ(std::string(got.begin(), got.end()), k.installed) << k.name;
    if (!k.said.empty()) {
      EXPECT_NE(said.find(k.said), std::string::npos) << said;
    }
  }
  EXPECT_EQ(said.find(" LF.TXT"), std::string::npos) << said;
}

TEST(KelpackCreate, VolumeSetsJoin) {
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  std::mt19937 rng(7);
  write_file(tree + "/BIG.DAT", sample(rng, 50000, 0));  // noise: stored, split over three volumes
  write_file(tree + "/SMALL.DAT", sample(rng, 5000, 2));
  std::string archive = dirs.path("SET.ARJ");
  ASSERT_EQ(pack_archive(archive, tree, "#DIR SET", "--volume-size 20000"), 0);
  EXPECT_TRUE(file_exists(dirs.path("SET.A01")));
  EXPECT_TRUE(file_exists(dirs.path("SET.A02")));
  for (const char* v : {"SET.ARJ", "SET.A01", "SET.A02"}) EXPECT_LE(fs::file_size(dirs.path(v)), 20000u) << v;
  std::string ours = dirs.make("ours");
  EXPECT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + ours + " >/dev/null"), 0);
  EXPECT_EQ(tree_of(ours), tree_of(tree));
  EXPECT_EQ(run_command(kKelpackBinary + " test " + archive + " >/dev/null"), 0);
  if (have("arj")) {
    std::string out = dirs.make("arj");
    EXPECT_EQ(run_command("cd " + out + " && arj x -v -y " + archive + " >/dev/null 2>&1"), 0);
    EXPECT_EQ(tree_of(out), tree_of(tree));
  }
}

// A text member split over volumes: each part is written with CR LF ends, so the
// whole comes back as the installer writes it.
TEST(KelpackCreate, ATextMemberSplitOverVolumesComesBackWithCrLf) {
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  std::mt19937 rng(5);
  std::string text;  // random letters in lines of up to 70: about 60 KB packed
  while (text.size() < 100000) {
    for (size_t n = rng() % 71; n > 0; --n) text += static_cast<char>('a' + rng() % 26);
    text += '\n';
  }
  write_file(tree + "/READ.TXT", text);
  std::string with_cr;
  for (char c : text) with_cr += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string dist = dirs.make("dist");
  write_file(dirs.path("set.scr"), "#TITLE Set\n#DIR SET\n");
  ASSERT_EQ(run_command(kKelpackBinary + " create --script " + dirs.path("set.scr") +
                        " --text '*.TXT' --volume-size 20000 " + dist + "/SET.ARJ " + tree + " >/dev/null"),
            0);
  ASSERT_TRUE(file_exists(dist + "/SET.A01"));
  EXPECT_EQ(run_command(kKelpackBinary + " test " + dist + "/SET.ARJ >/dev/null"), 0);
  std::string ours = dirs.make("ours");
  EXPECT_EQ(run_command(kKelpackBinary + " extract " + dist + "/SET.ARJ " + ours + " >/dev/null"), 0);
  std::vector<uint8_t> extracted = read_file(ours + "/READ.TXT");
  EXPECT_EQ(std::string(extracted.begin(), extracted.end()), with_cr);
  // The installer, with the set beside its image.
  std::string other = dirs.make("other");
  write_tree(other, {{"OTHER.EXE", "other"}});
  ASSERT_EQ(pack_archive(dirs.path("OTHER.ARJ"), other, "#TITLE Other\n#DIR OTHER"), 0);
  ASSERT_EQ(pack_image(dist + "/SETUP.EXE", {dirs.path("OTHER.ARJ")}), 0);
  std::string c = dirs.make("c");
  int status = -1;
  std::string out = run_kelinst(c, "KEL_DRIVE_C=" + c, dist + "/SETUP.EXE -FSET", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(read_file(c + "/KEL/SET/READ.TXT"), extracted);
}

// Disk names give the room a freshly formatted DOS disk has for files; every
// volume but the last is filled to within a few bytes of it.
TEST(KelpackCreate, VolumesOfDiskSizesAreFull) {
  TempDirs dirs;
  std::mt19937 rng(11);
  struct Case {
    const char* size;
    const char* mode;
    uint64_t bytes;
  };
  const Case cases[] = {{"360K", "--best", 362496}, {"720K", "--method 4", 730112}, {"1200K", "", 1213952},
                        {"1440K", "", 1457664}, {"300000", "-9 --method 2", 300000}};
  for (const Case& c : cases) {
    // A little more than one volume's worth: stored parts, packed parts, and a
    // small file that takes what room is left.
    std::string tree = dirs.make(std::string("t") + c.size);
    write_file(tree + "/NOISE.DAT", sample(rng, c.bytes * 11 / 10, 0));
    write_file(tree + "/WORDS.DAT", sample(rng, 200000, 3));
    write_file(tree + "/LAST.DAT", sample(rng, 9000, 2));
    std::string base = dirs.make(std::string("v") + c.size);
    std::string archive = base + "/SET.ARJ";
    ASSERT_EQ(run_command(kKelpackBinary + " create " + c.mode + " --volume-size " + c.size + " " + archive + " " +
                          tree + " >/dev/null 2>&1"),
              0)
        << c.size;
    std::vector<std::string> volumes;
    for (const auto& e : fs::directory_iterator(base)) volumes.push_back(e.path().string());
    std::sort(volumes.begin(), volumes.end());  // SET.A01, SET.A02, ..., SET.ARJ: the last written before SET.ARJ
    ASSERT_GE(volumes.size(), 2u) << c.size;
    volumes.insert(volumes.begin(), volumes.back());
    volumes.pop_back();
    for (size_t v = 0; v < volumes.size(); ++v) {
      uint64_t size = fs::file_size(volumes[v]);
      EXPECT_LE(size, c.bytes) << volumes[v];
      if (v + 1 < volumes.size()) {
        EXPECT_GE(size + 16, c.bytes) << volumes[v];
      }
    }
    std::string ours = dirs.make(std::string("x") + c.size);
    EXPECT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + ours + " >/dev/null"), 0) << c.size;
    EXPECT_EQ(tree_of(ours), tree_of(tree)) << c.size;
    if (have("arj")) {
      std::string out = dirs.make(std::string("a") + c.size);
      EXPECT_EQ(run_command("cd " + out + " && arj x -v -y " + archive + " >/dev/null 2>&1"), 0) << c.size;
      EXPECT_EQ(tree_of(out), tree_of(tree)) << c.size;
    }
  }
  std::string tree = dirs.path("t360K");
  for (const char* bad : {"360KB", "1.44M", "k", "-1440K", "", "1000"}) {
    EXPECT_EQ(run_command(kKelpackBinary + " create --volume-size '" + bad + "' " + dirs.path("B.ARJ") + " " + tree +
                          " 2>/dev/null"),
              2)
        << bad;
  }
}

// Files of 8 MiB and more go into volumes a stretch at a time too: stored parts
// where the data does not shrink, packed ones where it does, every volume but
// the last filled to within a few bytes, and the file's type on every part.
TEST(KelpackCreate, LargeFilesAreStreamedIntoVolumes) {
  TempDirs dirs;
  std::mt19937 rng(1440);
  std::string tree = dirs.make("tree");
  std::vector<uint8_t> big = sample(rng, 3u << 20, 0);
  std::vector<uint8_t> words = sample(rng, (5u << 20) + 1234, 2);
  big.insert(big.end(), words.begin(), words.end());
  write_file(tree + "/BIG.DAT", big);
  write_file(tree + "/AFTER.DAT", sample(rng, 3000, 2));
  auto expected = tree_of(tree);
  constexpr uint64_t kVolume = 1457664;  // 1440K
  struct Case {
    const char* mode;
    bool text;
  };
  // arj changes a text member's bytes as it writes them, so the text case is
  // checked by our extraction alone.
  const Case cases[] = {{"--method 0", false}, {"--method 1", false}, {"--method 2", false},
                        {"--method 3", false}, {"--method 4", false}, {"--best --text BIG.DAT", true}};
  int n = 0;
  for (const Case& c : cases) {
    std::string base = dirs.make("v" + std::to_string(n++));
    std::string archive = base + "/SET.ARJ";
    ASSERT_EQ(run_command(kKelpackBinary + " create " + c.mode + " --volume-size 1440K " + archive + " " + tree +
                          " >/dev/null 2>&1"),
              0)
        << c.mode;
    std::vector<std::string> volumes;
    for (const auto& e : fs::directory_iterator(base)) volumes.push_back(e.path().string());
    std::sort(volumes.begin(), volumes.end());  // SET.A01, ..., SET.ARJ: the last written before SET.ARJ
    ASSERT_GE(volumes.size(), 3u) << c.mode;
    volumes.insert(volumes.begin(), volumes.back());
    volumes.pop_back();
    for (size_t v = 0; v < volumes.size(); ++v) {
      uint64_t size = fs::file_size(volumes[v]);
      EXPECT_LE(size, kVolume) << c.mode << " " << volumes[v];
      if (v + 1 < volumes.size()) {
        EXPECT_GE(size + 16, kVolume) << c.mode << " " << volumes[v];
      }
    }
    std::string listing = run_output(kKelpackBinary + " list " + archive);
    int parts = 0, stored = 0;
    for (size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = listing.substr(at, end - at);
      if (line.find("BIG.DAT") == std::string::npos) continue;
      ++parts;
      if (line.rfind("  stored", 0) == 0) ++stored;
      EXPECT_NE(line.find(c.text ? "  text BIG.DAT" : "  bin  BIG.DAT"), std::string::npos) << c.mode << line;
    }
    EXPECT_GE(parts, 3) << c.mode << listing;
    EXPECT_GT(stored, 0) << c.mode << listing;
    if (std::string(c.mode) != "--method 0") {
      EXPECT_LT(stored, parts) << c.mode << listing;
    }
    auto ours_expected = expected;
    if (c.text) {
      std::vector<uint8_t> crlf;
      for (uint8_t b : big) {
        if (b == '\n') crlf.push_back('\r');
        crlf.push_back(b);
      }
      ours_expected["BIG.DAT"] = crlf;
    }
    std::string ours = dirs.make("x" + std::to_string(n));
    EXPECT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + ours + " >/dev/null"), 0) << c.mode;
    EXPECT_TRUE(tree_of(ours) == ours_expected) << c.mode;
    if (have("arj") && !c.text) {
      std::string out = dirs.make("a" + std::to_string(n));
      EXPECT_EQ(run_command("cd " + out + " && arj x -v -y " + archive + " >/dev/null 2>&1"), 0) << c.mode;
      EXPECT_TRUE(tree_of(out) == expected) << c.mode;
    }
  }
}

// A set written where an older one of the same name had more volumes: the older
// set's volumes behind the new last one are named in a warning, not removed (a
// file this run did not write is the user's).
TEST(KelpackCreate, VolumesLeftFromALongerSetAreNamed) {
  TempDirs dirs;
  std::mt19937 rng(3);
  std::string tree = dirs.make("tree");
  write_file(tree + "/BIG.DAT", sample(rng, 70000, 0));  // noise: four volumes of 20000
  std::string archive = dirs.path("SET.ARJ");
  std::string create = kKelpackBinary + " create --volume-size 20000 " + archive + " " + tree + " 2>&1";
  int status = -1;
  std::string out = run_output(create, &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("older set"), std::string::npos) << out;
  ASSERT_TRUE(file_exists(dirs.path("SET.A03")));
  std::vector<uint8_t> last_of_old = read_file(dirs.path("SET.A03"));

  write_file(tree + "/BIG.DAT", sample(rng, 30000, 0));  // now two volumes
  out = run_output(create, &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("warning: " + dirs.path("SET.A02") + ", " + dirs.path("SET.A03") +
                     " are left from an older set of this name and are not part of this one"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("SET.A01"), std::string::npos) << out;
  EXPECT_EQ(read_file(dirs.path("SET.A03")), last_of_old);
  std::string ours = dirs.make("ours");
  EXPECT_EQ(run_command(kKelpackBinary + " extract " + archive + " " + ours + " >/dev/null"), 0);
  EXPECT_TRUE(tree_of(ours) == tree_of(tree));
}

TEST(KelpackCreate, Limits) {
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  write_tree(tree, {{"a-long-name.text", "x"}});
  std::string big_script = "#DESC " + std::string(2100, 'd');
  write_file(dirs.path("big.scr"), big_script);
  int status = -1;
  std::string out = run_output(kKelpackBinary + " create --script " + dirs.path("big.scr") + " " +
                                   dirs.path("X.ARJ") + " " + tree + " 2>&1",
                               &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("the limit is 2047"), std::string::npos) << out;
  out = run_output(kKelpackBinary + " create " + dirs.path("X.ARJ") + " " + tree + " 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("warning: a-long-name.text is not a DOS 8.3 name"), std::string::npos) << out;
  EXPECT_EQ(run_command(kKelpackBinary + " create --method 7 X.ARJ " + tree + " 2>/dev/null"), 2);
  std::vector<std::string> eleven(11, dirs.path("X.ARJ"));
  out = run_output(kKelpackBinary + " image --output " + dirs.path("S.EXE") + " " +
                       [&] {
                         std::string s;
                         for (auto& e : eleven) s += e + " ";
                         return s;
                       }() + " 2>&1",
                   &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("at most 10 programs"), std::string::npos) << out;

  // A file of 2 GiB (sparse: it takes no room) is refused by name before anything
  // is read: the format's sizes are signed 32-bit.
  std::string huge_tree = dirs.make("huge");
  write_tree(huge_tree, {{"SMALL.TXT", "s"}});
  write_file(huge_tree + "/HUGE.DAT", "");
  fs::resize_file(huge_tree + "/HUGE.DAT", std::uintmax_t{1} << 31);
  out = run_output(kKelpackBinary + " create " + dirs.path("H.ARJ") + " " + huge_tree + " 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("HUGE.DAT: 2147483648 bytes; an archive takes files below 2 GiB"), std::string::npos) << out;
  EXPECT_FALSE(file_exists(dirs.path("H.ARJ")));

  // Volumes end at .A99: a set that needs more is refused, and nothing is left.
  std::string noise_tree = dirs.make("noise");
  std::mt19937 rng(5);
  write_file(noise_tree + "/NOISE.DAT", sample(rng, 110000, 0));
  std::string set = dirs.make("set");
  out = run_output(kKelpackBinary + " create --volume-size 1024 " + set + "/N.ARJ " + noise_tree + " 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("more than 100 volumes"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_empty(set));
}

// A directory the installer would pass over is a problem kelpack check names, and
// a script as DOS and Windows editors write it, stored byte for byte (as `arj a -z`
// stores it), is judged by what the installer reads in it.
TEST(KelpackCheck, ScriptDirectoriesNoDosPathHoldsAreProblems) {
  const struct Case {
    const char* script;
    const char* problem;  // nullptr: sound
    enum { kKelpack, kBytes, kArj } stored = kKelpack;  // by kelpack create, byte for byte, by `arj a -z`
  } cases[] = {
      {"#DIR GAME\r\n#PRGDIR D:\\APPS\r\n", nullptr},
      {"#DIR GA\x01ME", "passes over #DIR"},
      {"#DIR C:\\GAME", "passes over #DIR"},
      {"#DIR GAME\n#PRGDIR D:\\A?PS", "passes over #PRGDIR"},
      {"#DIR GAME\n#BATDIR C:\\B\x1b[2J", "passes over #BATDIR"},
      {"#TITLE T\r\n#DESC\r\nLine one\\\r\nLine two\r\n#DIR GAME\r\n", nullptr, Case::kBytes},
      {"\xEF\xBB\xBF#DIR GAME\r\n", nullptr, Case::kBytes},
      {"#TITLE T\r\n#DIR GAME\r\n\x1A", nullptr, Case::kBytes},
      {"#TITLE T\r#DIR GAME\r", "lines end in CR alone", Case::kBytes},
      // arj on this host marks the archive as made on UNIX: its comment is read 7-bit.
      {"#DIR GAME\n#DESC \xF8" "4\xDB Game", "made on another host", Case::kArj},
      {"#DIR GAME\n#DESC Game", nullptr, Case::kArj},
      {"#TITLE\tGame\n#DIR GAME", "a tab follows #TITLE"},
  };
  for (const auto& c : cases) {
    TempDirs dirs;
    std::string tree = dirs.make("tree");
    write_tree(tree, {{"GAME.EXE", "game"}});
    std::string archive = dirs.path("GAME.ARJ");
    if (c.stored == Case::kBytes) {
      write_file(archive, build_arj({stored_member("GAME.EXE", {'g'})}, c.script));
    } else if (c.stored == Case::kArj) {
      if (!have("arj")) continue;
      write_file(dirs.path("game.scr"), c.script);
      ASSERT_EQ(run_command("cd " + tree + " && arj a -y -z" + dirs.path("game.scr") + " " + archive +
                            " GAME.EXE >/dev/null 2>&1"),
                0);
    } else {
      ASSERT_EQ(pack_archive(archive, tree, c.script), 0) << c.script;
    }
    int status = -1;
    std::string out = run_output(kKelpackBinary + " check " + archive + " 2>&1", &status);
    EXPECT_EQ(status, c.problem != nullptr ? 1 : 0) << c.script << "\n" << out;
    if (c.problem != nullptr) {
      EXPECT_NE(out.find(c.problem), std::string::npos) << c.script << "\n" << out;
    }
  }
}

// A #BATCH name is judged as the installer takes it: the name up to a colon or a
// line end, START when there is none, and only a DOS name of one to eight
// characters that names no device is written.
TEST(KelpackCheck, BatchNamesAreJudgedAsTheInstallerWritesThem) {
  const struct {
    const char* script;
    bool sound;
  } cases[] = {
      {"#DIR GAME\n#BATCH GO:game.exe", true},
      {"#DIR GAME\n#BATCH :game.exe", true},  // START.BAT
      {"#DIR GAME\n#BATCH", true},            // an empty entry: no batch file at all
      {"#DIR GAME\n#BATCH G~1$:game.exe", true},
      {"#DIR GAME\n#BATCH NINELETTR:game.exe", false},
      {"#DIR GAME\n#BATCH GO.BAT:game.exe", false},
      {"#DIR GAME\n#BATCH A+B:game.exe", false},
      {"#DIR GAME\n#BATCH NUL:game.exe", false},
      {"#DIR GAME\n#BATCH ..\\GO:game.exe", false},
  };
  for (const auto& c : cases) {
    TempDirs dirs;
    std::string tree = dirs.make("tree");
    write_tree(tree, {{"GAME.EXE", "game"}});
    std::string archive = dirs.path("GAME.ARJ");
    ASSERT_EQ(pack_archive(archive, tree, c.script), 0) << c.script;
    int status = -1;
    std::string out = run_output(kKelpackBinary + " check " + archive + " 2>&1", &status);
    EXPECT_EQ(status, c.sound ? 0 : 1) << c.script << "\n" << out;
    if (!c.sound) {
      EXPECT_NE(out.find("#BATCH names"), std::string::npos) << c.script << "\n" << out;
    }
  }
}

// What the installer would refuse or install wrongly, and a check can know
// ahead, makes the check fail: DOS devices and climbs out in the directories and
// the batch name, a run command too long for a command tail, a size beyond 32
// bits, and volumes whose split member does not join (tests/data/crafted).
TEST(KelpackCheck, WhatTheInstallerWouldRefuseIsAProblem) {
  const std::string long_exec = "#DIR GAME\n#EXEC " + std::string(124, 'x');
  const struct Case {
    std::string script;  // or the crafted archive's name
    const char* problem;  // nullptr: sound
  } cases[] = {
      {"#DIR CON", "#DIR names the DOS device CON"},
      {"#DIR GAME\\NUL.DAT\\X", "#DIR names the DOS device NUL.DAT"},
      {"#DIR GAME\n#PRGDIR C:\\AUX\\", "#PRGDIR names the DOS device AUX"},
      {"#DIR GAME\n#BATDIR D:\\COM3", "#BATDIR names the DOS device COM3"},
      {"#DIR GAME\n#BATCH lpt1:echo", "#BATCH names the DOS device lpt1"},
      {"#DIR ..\\..\\GAME", "#DIR climbs with \"..\" out of the program directory"},
      {"#DIR GAME\n#PRGDIR C:\\..\\APPS", "#PRGDIR climbs with \"..\" above its drive's root"},
      {"#DIR GAME\n#PRGDIR C:\\APPS\\..\\KEL", nullptr},
      {"#DIR GAME\n#EXEC " + std::string(112, 'x') + " $v$p", "#EXEC is 124 characters"},
      {"#DIR GAME\n#EXEC " + std::string(111, 'x') + " $v$p", nullptr},
      {long_exec, "a command tail holds 123"},
      {"#DIR GAME\n#SIZE 4294968", "#SIZE is beyond 32 bits"},
      {"#DIR GAME\n#SIZE 4294967", nullptr},
      {"far.arj", "continues at 100000, but its parts before end at"},
      {"top.arj", "continues at 2147483647"},
      {"zero.arj", "a new big.bin (at 0) follows it"},
      {"empty.arj", "holds no ARJ archive"},
  };
  for (const auto& c : cases) {
    TempDirs dirs;
    std::string archive;
    if (c.script.find(".arj") != std::string::npos) {
      std::string stem = c.script.substr(0, c.script.size() - 4);
      for (const char* ext : {".arj", ".a01"})
        std::filesystem::copy_file(KEL_SOURCE_DIR "/tests/data/crafted/" + stem + ext, dirs.path(stem + ext));
      archive = dirs.path(c.script);
    } else {
      archive = dirs.path("GAME.ARJ");
      write_file(archive, build_arj({stored_member("GAME.EXE", {'g'})}, c.script));
    }
    int status = -1;
    std::string out = run_output(kKelpackBinary + " check " + archive + " 2>&1", &status);
    EXPECT_EQ(status, c.problem != nullptr ? 1 : 0) << c.script << "\n" << out;
    if (c.problem != nullptr) {
      EXPECT_NE(out.find(c.problem), std::string::npos) << c.script << "\n" << out;
    }
  }
}

// A translated catalog, as editors and translators leave it, is judged by what
// the installer will show of it.
TEST(KelpackCheck, CatalogsAreJudgedByWhatTheInstallerReads) {
  std::vector<uint8_t> bytes = read_file(std::string(KEL_SOURCE_DIR) + "/src/resources/INST_ENG.RSC");
  const std::string shipped(bytes.begin(), bytes.end());
  auto lf = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  std::string without_31 = shipped;
  size_t at = without_31.find("31:\r\n");
  without_31.erase(at, without_31.find("\r\n\r\n", at) + 4 - at);
  // A translation whose welcome text runs to 27 KB: the DOS installer's heap
  // cannot hold it.
  std::string wordy = shipped;
  std::string long_text;
  for (int i = 0; i < 1500; ++i) long_text += "sehr langer Text\r\n";
  wordy.replace(wordy.find("Welcome"), 7, long_text);
  // A prompt that runs past the edit line, a closing page longer than the screen.
  std::string wordy_prompt = shipped;
  wordy_prompt.replace(wordy_prompt.find("Please enter the drive"), 6, long_text.substr(0, 400));
  std::string page = "40:\r\n";
  for (int i = 0; i < 23; ++i) page += "Zeile\\n\r\n";
  std::string many = shipped;
  for (int n = 200; n < 220; ++n) many += std::to_string(n) + ":\r\nmore\r\n";
  const struct {
    const char* what;
    std::string catalog;
    const char* problem;  // nullptr: sound
  } cases[] = {
      {"LF ends, an end-of-file mark", lf(shipped) + "\x1A", nullptr},
      {"a byte-order mark", "\xEF\xBB\xBF" + shipped, nullptr},
      {"closing pages added", shipped + "30:\r\nBye\r\n", nullptr},
      {"the unused message 31 left out", without_31, nullptr},
      {"a message given again", shipped + "4:\r\nW\x84hlen Sie ein Programm.\r\n", "message 4 is given twice"},
      {"more messages than are read", many, "message 217 is read empty"},
      {"more than the DOS installer's heap holds", wordy, "it stops with \"Out of memory\""},
      {"a prompt longer than the room above the edit line", wordy_prompt, "message 3 with message 25 takes 10 lines"},
      {"a closing page longer than the screen", shipped + page, "message 40 takes 23 lines"},
      {"a closing page that fits", shipped + page.substr(0, page.size() - 9), nullptr},
  };
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  write_tree(tree, {{"GAME.EXE", "game"}});
  std::string archive = dirs.path("GAME.ARJ");
  ASSERT_EQ(pack_archive(archive, tree, "#TITLE Game\n#DIR GAME"), 0);
  for (const auto& c : cases) {
    write_file(dirs.path("CATALOG.RSC"), c.catalog);
    int status = -1;
    std::string out = run_output(kKelpackBinary + " image --output " + dirs.path("SETUP.EXE") + " --catalog " +
                                     dirs.path("CATALOG.RSC") + " " + archive + " 2>&1",
                                 &status);
    EXPECT_EQ(status, c.problem != nullptr ? 1 : 0) << c.what << "\n" << out;
    if (c.problem != nullptr) {
      EXPECT_NE(out.find(c.problem), std::string::npos) << c.what << "\n" << out;
    }
  }
}

// The install scripts' values share that heap with the catalog: ten programs
// whose descriptions take 2 KB each fit beside the shipped catalog, not beside
// one 1.5 KB longer. The count is the engine's own: each block has a four-byte
// head and is rounded up to four bytes (DIR "P0" takes 8 bytes, the
// 1999-character DESC 2004).
TEST(KelpackCheck, ScriptsThatOutgrowTheDosHeapAreAProblem) {
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  write_tree(tree, {{"GAME.EXE", "game"}});
  std::string desc;
  for (int i = 0; i < 400; ++i) desc += "word ";
  std::string ten;
  for (int i = 0; i < 10; ++i) {
    std::string archive = dirs.path("P" + std::to_string(i) + ".ARJ");
    ASSERT_EQ(pack_archive(archive, tree, "#DIR P" + std::to_string(i) + "\n#DESC " + desc), 0);
    ten += " " + archive;
  }
  std::vector<uint8_t> bytes = read_file(std::string(KEL_SOURCE_DIR) + "/src/resources/INST_ENG.RSC");
  std::string catalog(bytes.begin(), bytes.end());
  catalog += "200:\r\n";
  for (int i = 0; i < 100; ++i) catalog += "ein langer Text\r\n";
  write_file(dirs.path("LONG.RSC"), catalog);
  std::string command = kKelpackBinary + " image --output " + dirs.path("SETUP.EXE");
  int status = -1;
  std::string out = run_output(command + ten + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  out = run_output(command + " --catalog " + dirs.path("LONG.RSC") + ten + " 2>&1", &status);
  EXPECT_EQ(status, 1) << out;
  size_t need = 10 * (8 + 2004) + 4 + ((catalog.size() + 1 + 3) & ~static_cast<size_t>(3));
  EXPECT_NE(out.find("take " + std::to_string(need) + " bytes of heap"), std::string::npos) << out;
  EXPECT_NE(out.find("it stops with \"Out of memory\""), std::string::npos) << out;
}

TEST(KelpackImage, ImagesAreListedTestedAndInstallOnDos) {
  TempDirs dirs;
  std::string tree = dirs.make("tree");
  write_tree(tree, {{"GAME.EXE", "game"}});
  std::string archive = dirs.path("GAME.ARJ");
  ASSERT_EQ(pack_archive(archive, tree, "#TITLE Game\n#DIR GAME"), 0);
  std::string image = dirs.path("SETUP.EXE");
  ASSERT_EQ(pack_image(image, {archive}, "--code AB"), 0);
  std::string out = run_output(kKelpackBinary + " list " + image);
  EXPECT_NE(out.find("distribution code \"AB\""), std::string::npos) << out;
  EXPECT_NE(out.find("RESOURCE.ARJ"), std::string::npos) << out;
  EXPECT_NE(out.find("| #TITLE Game"), std::string::npos) << out;
  EXPECT_EQ(run_command(kKelpackBinary + " test " + image + " >/dev/null"), 0);

  std::vector<uint8_t> bytes = read_file(image);
  ASSERT_GT(bytes.size(), 64u);
  EXPECT_EQ(bytes[0], 'M');
  EXPECT_EQ(bytes[1], 'Z');
  size_t pages = bytes[4] | (bytes[5] << 8), last = bytes[2] | (bytes[3] << 8);
  size_t load_end = (last == 0 ? pages * 512 : (pages - 1) * 512 + last);
  size_t locator = (bytes[24] | (bytes[25] << 8)) + 4 * (bytes[6] | (bytes[7] << 8));
  EXPECT_EQ(bytes[locator], 0xFE);
  EXPECT_EQ(bytes[locator + 1], 0x41);
  EXPECT_EQ(bytes[locator + 12], 'A');
  size_t directory = bytes[locator + 6] | (bytes[locator + 7] << 8);
  EXPECT_EQ(directory, load_end);  // the payload starts where the DOS program ends

  // The image is the installer itself: on DOS it installs the archive it carries.
  std::string a = dirs.make("a");
  fs::copy_file(image, a + "/SETUP.EXE");
  DosboxRun run;
  run.drives = {{'A', a}, {'C', dirs.make("c")}};
  run.command = "A:\\SETUP.EXE -F GAME";
  DosboxResult r = run_in_dosbox(run, dirs.path("harness"));
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.status, 0);
  std::vector<uint8_t> installed = read_file(dirs.path("c/KEL/GAME/GAME.EXE"));
  EXPECT_EQ(std::string(installed.begin(), installed.end()), "game");
}

}  // namespace
}  // namespace kel
