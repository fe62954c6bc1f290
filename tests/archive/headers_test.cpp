/*
 * Tests of finding and reading archive headers, each on bytes written to a file on drive A: and
 * opened through the HeadersTest fixture. find_header gives the offset of the first header it
 * accepts, or -1. read_header gives 0 for a member header, 1 for the end marker, -1 for a wrong
 * signature or a size above 2600, and -2 for a failed header CRC. The last test checks that the
 * input buffer serves seeks inside it without touching the file.
 */
#include "archive/headers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/input.h"
#include "archive_support.h"
#include "arj_builder.h"
#include "console/recovery.h"

namespace kel {
namespace {

class HeadersTest : public ArchiveTest {
 protected:
  void open(const std::vector<uint8_t>& bytes) {
    write_file(a("H.BIN"), bytes);
    // Closing first lets one test call open several times, as the search-window and read_header
    // tests do.
    archive_close();
    ASSERT_EQ(archive_open("A:\\H.BIN"), 0);
  }
  // The smallest sound archive: one stored member holding the single byte 'x'.
  std::vector<uint8_t> archive() { return build_arj({stored_member("X.DAT", {'x'})}); }
};

TEST_F(HeadersTest, HeaderAtTheStartIsFoundAtOnce) {
  open(archive());
  EXPECT_EQ(find_header(0), 0);
  EXPECT_EQ(archive_tell(), 0);
}

TEST_F(HeadersTest, SearchWindowIs25000Bytes) {
  // The gaps straddle the limit: a header after 24990 bytes is found at that offset, while after
  // 25000 or 30000 the result is -1.
  for (int32_t gap : {24990, 25000, 30000}) {
    std::vector<uint8_t> bytes(static_cast<size_t>(gap), 'z');
    std::vector<uint8_t> arj = archive();
    bytes.insert(bytes.end(), arj.begin(), arj.end());
    open(bytes);
    EXPECT_EQ(find_header(0), gap < 25000 ? gap : -1) << gap;
  }
}

TEST_F(HeadersTest, FalseSignaturesArePassedOver) {
  // The size word reads as 0x0B30 = 2864, so this candidate is rejected on its size alone.
  std::vector<uint8_t> bytes = {0x60, 0xEA, 0x30, 0x0B};  // size above 2600
  std::vector<uint8_t> bad = archive();
  bad[10] ^= 0x55;  // a header whose CRC fails
  bytes.insert(bytes.end(), bad.begin(), bad.begin() + 50);
  bytes.push_back(0x60);  // 0x60 0x60 0xEA: the second 0x60 is tested in its turn
  size_t good_at = bytes.size();
  std::vector<uint8_t> arj = archive();
  bytes.insert(bytes.end(), arj.begin(), arj.end());
  open(bytes);
  EXPECT_EQ(find_header(0), static_cast<int32_t>(good_at));
}

TEST_F(HeadersTest, ShortFilesAreNoArchives) {
  open({0x60, 0xEA});
  EXPECT_EQ(find_header(0), -1);
  open({});
  EXPECT_EQ(find_header(0), -1);
}

// The signature is followed by only one size byte, so reading the candidate runs past the end of
// the file; recover catches the jump back to the error point.
TEST_F(HeadersTest, CandidateRunningPastTheEndGivesMessage103) {
  std::vector<uint8_t> bytes(100, 'z');
  bytes.insert(bytes.end(), {0x60, 0xEA, 0x10});
  open(bytes);
  EXPECT_EQ(recover([] { find_header(0); }), kRecoveryErrorPoint);
  EXPECT_NE(console_->output.find("Cannot read from file"), std::string::npos);
}

TEST_F(HeadersTest, EndMarkerConsumesExactlyFourBytes) {
  // Size 0 marks the end; the trailing 0x99 must stay unread, so the position is 4.
  open({0x60, 0xEA, 0x00, 0x00, 0x99});
  ArchiveEntry entry;
  EXPECT_EQ(read_header(entry, nullptr), 1);
  EXPECT_EQ(archive_tell(), 4);
}

TEST_F(HeadersTest, ReadHeaderResults) {
  // 0x61 is not the signature's first byte.
  open({0x61, 0xEA, 0x00, 0x00});
  ArchiveEntry entry;
  EXPECT_EQ(read_header(entry, nullptr), -1);
  open({0x60, 0xEA, 0x29, 0x0A});  // 2601
  EXPECT_EQ(read_header(entry, nullptr), -1);
  std::vector<uint8_t> bad = archive();
  // One flipped bit inside the header breaks its CRC, giving -2.
  bad[10] ^= 1;
  open(bad);
  EXPECT_EQ(read_header(entry, nullptr), -2);
}

TEST_F(HeadersTest, NamesOfOtherHostsLoseBit7AndSlashesTurn) {
  ArjMember m = stored_member(std::string("DIR/N\xC1ME.TXT"), {'x'});
  // From another host, bit 7 is cleared: 0xC1 becomes 'A' and the comment's 0xC3 becomes 'C', and
  // '/' turns into '\'.
  m.host_os = 2;
  std::vector<uint8_t> bytes = build_header(m, "C\xC3");
  open(bytes);
  ArchiveEntry entry;
  char comment[kCommentSize];
  ASSERT_EQ(read_header(entry, comment), 0);
  EXPECT_STREQ(entry.path, "DIR\\NAME.TXT");
  EXPECT_STREQ(comment, "CC");
}

TEST_F(HeadersTest, ExtendedHeadersAreSkipped) {
  std::vector<uint8_t> bytes = build_header(stored_member("A", {}), "");
  bytes.resize(bytes.size() - 2);  // drop the terminating size word
  // An extended header of size 3 ('ext') plus four bytes after it, then a zero size word that ends
  // the chain; 0x77 being the next byte shows all of it was passed over.
  bytes.insert(bytes.end(), {3, 0, 'e', 'x', 't', 1, 2, 3, 4, 0, 0, 0x77});
  open(bytes);
  ArchiveEntry entry;
  ASSERT_EQ(read_header(entry, nullptr), 0);
  EXPECT_EQ(read_input_byte(), 0x77);
}

TEST_F(HeadersTest, BackwardSeeksInsideTheBufferTouchNoFile) {
  // Each byte holds its offset mod 256, so every read tells where the input stands.
  std::vector<uint8_t> bytes(20000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  open(bytes);
  for (int i = 0; i < 7000; ++i) read_input_byte();
  // 6500 is still inside the buffer, so buffer_base stays 0.
  EXPECT_EQ(archive_seek(6500, Origin::start), 0);
  EXPECT_EQ(g_input.buffer_base, 0u);
  EXPECT_EQ(read_input_byte(), static_cast<uint8_t>(6500));
  for (int i = 0; i < 700; ++i) read_input_byte();  // a refill keeps the bytes before the read position
  EXPECT_EQ(archive_seek(7000, Origin::start), 0);
  EXPECT_EQ(read_input_byte(), static_cast<uint8_t>(7000));
  EXPECT_EQ(archive_seek(19999, Origin::start), 0);
  EXPECT_EQ(read_input_byte(), static_cast<uint8_t>(19999));
  // After offset 19999 the file has no bytes left.
  EXPECT_EQ(ensure_input(1), -1);
}

}  // namespace
}  // namespace kel
