// Cutting a program into volumes of the sizes a floppy set asks for: every
// volume within its size, the set read back by the installer's own reading as
// the very files it was cut from, and a file that came whole copied unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "archive/write/volume_cutter.h"
#include "encode/compressor.h"
#include "host/program_reader.h"
#include "test_support.h"

namespace kel::pack {
namespace {

// The generator is seeded, so the same n and seed always give the same bytes, and such data hardly
// compresses.
std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(random());
  return v;
}

// Compressible text of exactly n bytes. Each line carries the length so far mod 977, so the first
// two lines end in 0 and 22, the second following a first line of 22 bytes.
std::vector<uint8_t> prose(size_t n) {
  std::string s;
  while (s.size() < n) s += "the quick brown fox " + std::to_string(s.size() % 977) + "\n";
  s.resize(n);
  return {s.begin(), s.end()};
}

// Builds one member as a reader would hand it over. A name with a slash is flagged as a translated
// path. A file that came whole gets its packed bytes here: the data itself for method 0,
// compress's output otherwise, and a matching packed_size. Any other file gets only its method,
// and packed stays empty.
ProgramFile file_of(const std::string& name, std::vector<uint8_t> data, int method, bool whole, uint8_t type = 0) {
  ProgramFile f;
  f.record.name = name;
  f.record.file_type = type;
  f.record.flags = name.find('/') != std::string::npos ? kFlagPathTranslated : 0;
  f.record.dos_time = 0x5D8D6A31;
  f.record.file_mode = 0x21;
  f.record.original_size = static_cast<uint32_t>(data.size());
  f.record.crc = crc32(data.data(), data.size());
  f.data = std::move(data);
  f.came_whole = whole;
  if (whole) {
    f.packed = method == 0 ? f.data : compress(f.data.data(), f.data.size(), method);
    f.record.method = static_cast<uint8_t>(method);
    f.record.packed_size = static_cast<uint32_t>(f.packed.size());
  } else {
    f.record.method = static_cast<uint8_t>(method);
  }
  return f;
}

// Five members: a compressed text file, stored noise, an empty file, a file to be packed anew and
// a small stored tail.
ProgramArchive sample_program() {
  ProgramArchive p;
  p.name = "PROG.ARJ";
  p.comment = "#TITLE Program\n#DIR PROG";
  p.files.push_back(file_of("README.TXT", prose(3000), 1, true, 1));
  p.files.push_back(file_of("DATA/NOISE.DAT", noise(20000, 1), 0, true));
  p.files.push_back(file_of("EMPTY.DAT", {}, 0, true));
  p.files.push_back(file_of("DATA/BOOK.TXT", prose(50000), 1, false));  // came in parts: packed anew
  p.files.push_back(file_of("TAIL.DAT", noise(700, 2), 0, true));
  return p;
}

// Cuts the program at the limit into folder and returns the volumes' sizes.
std::vector<size_t> cut(const ProgramArchive& program, uint64_t limit, const std::string& folder) {
  VolumeCutter cutter(program, 0x5D8D6A31);
  std::vector<size_t> sizes;
  for (int v = 0; !cutter.finished() && v < 99; ++v) {  // the names end at .A98 here
    std::vector<uint8_t> volume = cutter.next_volume(limit);
    // next_volume gives an empty vector when the limit is too small for any volume; stopping there
    // leaves the finished check below to fail.
    if (volume.empty()) break;
    sizes.push_back(volume.size());
    char ext[8];
    // v == 0 names the first volume PROG.ARJ; later ones are PROG.A01, PROG.A02 and so on.
    std::snprintf(ext, sizeof ext, v == 0 ? "ARJ" : "A%02d", v);
    write_file(folder + "/PROG." + ext, volume);
  }
  EXPECT_TRUE(cutter.finished()) << limit;
  return sizes;
}

TEST(VolumeCutter, VolumesKeepTheirSizesAndReadBackAsTheFiles) {
  const ProgramArchive program = sample_program();
  // 640 bytes forces many small volumes, while 1 MiB holds everything in one.
  for (uint64_t limit : {uint64_t{640}, uint64_t{1000}, uint64_t{4097}, uint64_t{30000}, uint64_t{1} << 20}) {
    TempDirs dirs;
    std::string folder = dirs.make("set");
    std::vector<size_t> sizes = cut(program, limit, folder);
    ASSERT_FALSE(sizes.empty()) << limit;
    for (size_t size : sizes) EXPECT_LE(size, limit);
    ProgramArchive back;
    std::string error;
    // The set is read back from its first volume by the installer's reader, which must find every
    // later volume beside it.
    ASSERT_TRUE(read_program_archive(folder + "/PROG.ARJ", back, error)) << limit << ": " << error;
    EXPECT_EQ(back.volumes, static_cast<int>(sizes.size()));
    EXPECT_EQ(back.comment, program.comment);
    ASSERT_EQ(back.files.size(), program.files.size()) << limit;
    for (size_t i = 0; i < program.files.size(); ++i) {
      const ProgramFile& a = program.files[i];
      const ProgramFile& b = back.files[i];
      EXPECT_EQ(b.record.name, a.record.name) << limit;
      EXPECT_TRUE(b.data == a.data) << limit << " " << a.record.name;
      EXPECT_EQ(b.record.file_type, a.record.file_type);
      EXPECT_EQ(b.record.file_mode, a.record.file_mode);
      EXPECT_EQ(b.record.dos_time, a.record.dos_time);
    }
  }
}

TEST(VolumeCutter, AFileThatCameWholeIsCopiedUnchanged) {
  const ProgramArchive program = sample_program();
  TempDirs dirs;
  std::string folder = dirs.make("set");
  // At 1 MiB the whole program fits in one volume.
  ASSERT_EQ(cut(program, 1 << 20, folder).size(), 1u);
  std::vector<uint8_t> archive = read_file(folder + "/PROG.ARJ");
  const std::vector<uint8_t>& packed = program.files[0].packed;
  // README.TXT came whole, so its compressed bytes must appear unaltered inside the archive.
  EXPECT_NE(std::search(archive.begin(), archive.end(), packed.begin(), packed.end()), archive.end());
}

TEST(VolumeCutter, NoFilesIsStillOneVolumeAndTooSmallIsNone) {
  ProgramArchive empty;
  empty.name = "NONE.ARJ";
  empty.comment = "#DIR NONE";
  // Even with no files the cutter owes one volume: it is not finished before, a limit one byte
  // below smallest_volume gives nothing, and exactly smallest_volume gives the volume and
  // finishes.
  VolumeCutter cutter(empty, 0);
  EXPECT_FALSE(cutter.finished());
  EXPECT_TRUE(cutter.next_volume(cutter.smallest_volume() - 1).empty());
  EXPECT_FALSE(cutter.next_volume(cutter.smallest_volume()).empty());
  EXPECT_TRUE(cutter.finished());
}

}  // namespace
}  // namespace kel::pack
