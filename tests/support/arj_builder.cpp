/*
 * Builds ARJ archive bytes in memory for the tests. stored_member fills a member with its bytes
 * and their CRC, build_header lays out one header, and build_arj chains a main header, each
 * member's header followed by its data, and the end marker. BitWriter and put_constant_block
 * produce the bit streams given to the decoders, most significant bit first.
 */
#include "arj_builder.h"

#include "archive/write/arj_writer.h"

namespace kel {

uint32_t crc32_of(const std::vector<uint8_t>& data) { return pack::crc32(data.data(), data.size()); }

// Sizes and CRC come from the same bytes, so the header built from this member agrees with its
// data; method keeps its default 0.
ArjMember stored_member(const std::string& name, const std::vector<uint8_t>& data) {
  ArjMember m;
  m.name = name;
  m.packed = data;
  m.original_size = static_cast<uint32_t>(data.size());
  m.crc = crc32_of(data);
  return m;
}

namespace {
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
}  // namespace

std::vector<uint8_t> build_header(const ArjMember& m, const std::string& comment) {
  std::vector<uint8_t> basic;
  // Either an extended position or flag bit 0x08 from the caller turns on both the bit and the
  // four position bytes, so the two never disagree.
  bool ext = m.extended_position != 0 || (m.flags & 0x08);
  // The first byte counts the fixed part: eight single bytes, four 32-bit fields and three 16-bit
  // fields make 30, and the extended position adds 4 for 34.
  basic.push_back(ext ? 34 : 30);
  basic.push_back(m.archiver_version);
  basic.push_back(m.minimum_version);
  basic.push_back(m.host_os);
  basic.push_back(static_cast<uint8_t>(m.flags | (ext ? 0x08 : 0)));
  basic.push_back(m.method);
  basic.push_back(m.file_type);
  basic.push_back(0);
  put32(basic, m.time_stamp);
  // stated_size lets a test write a compressed size that differs from the bytes actually appended
  // after the header.
  put32(basic, m.stated_size.value_or(static_cast<uint32_t>(m.packed.size())));
  put32(basic, m.original_size);
  put32(basic, m.crc);
  put16(basic, 0);
  put16(basic, 0x20);
  put16(basic, 0);
  if (ext) put32(basic, m.extended_position);
  basic.insert(basic.end(), m.name.begin(), m.name.end());
  basic.push_back(0);
  basic.insert(basic.end(), comment.begin(), comment.end());
  basic.push_back(0);
  std::vector<uint8_t> out = {0x60, 0xEA};
  // The size counts the basic header from its first byte through the comment's terminator, and the
  // CRC that follows covers those same bytes, not the signature or the size.
  put16(out, static_cast<uint32_t>(basic.size()));
  out.insert(out.end(), basic.begin(), basic.end());
  put32(out, crc32_of(basic));
  put16(out, 0);
  return out;
}

std::vector<uint8_t> build_arj(const std::vector<ArjMember>& members, const std::string& comment, uint8_t main_flags,
                               const std::string& main_name) {
  ArjMember main;
  main.name = main_name;
  main.file_type = 2;
  main.flags = main_flags;
  std::vector<uint8_t> out = build_header(main, comment);
  for (const ArjMember& m : members) {
    std::vector<uint8_t> h = build_header(m, "");
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), m.packed.begin(), m.packed.end());
  }
  // The end marker is the signature with a header size of zero.
  out.insert(out.end(), {0x60, 0xEA, 0x00, 0x00});
  return out;
}

// Each bit fills the last byte from the top down, and a new zero byte starts whenever used_ wraps
// to 0. For example, put(5, 3) on an empty writer gives 0xA0 with used_ 3; put(1, 6) then adds
// 0x80 as a second byte, with used_ 1.
void BitWriter::put(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) {
    if (used_ == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> used_);
    used_ = (used_ + 1) % 8;
  }
}

// Returns a copy, so the writer can go on after finishing.
std::vector<uint8_t> BitWriter::finish() const { return bytes_; }

// Every count is 0, so each code has its one symbol, and decoding a symbol reads no bits.
void put_constant_block(BitWriter& w, uint16_t symbols, uint16_t char_symbol, uint16_t position_symbol) {
  w.put(symbols, 16);
  w.put(0, 5);  // code-length code: count 0, then its only symbol
  w.put(0, 5);
  w.put(0, 9);  // literal/length code: count 0, then its only symbol
  w.put(char_symbol, 9);
  w.put(0, 5);  // position code: count 0, then its only symbol
  w.put(position_symbol, 5);
}

}  // namespace kel
