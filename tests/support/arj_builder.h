// Hand-made ARJ archives and bit streams for the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kel {

uint32_t crc32_of(const std::vector<uint8_t>& data);

struct ArjMember {
  std::string name;
  std::vector<uint8_t> packed;     // the member's data as stored
  uint32_t original_size = 0;
  uint32_t crc = 0;
  uint8_t method = 0;
  uint8_t file_type = 0;
  uint8_t flags = 0;
  uint8_t host_os = 0;
  uint8_t archiver_version = 11;
  uint8_t minimum_version = 1;
  uint32_t extended_position = 0;
  uint32_t time_stamp = 0x58713489;  // 2024-03-14 18:36:18
  // The compressed size the header states, when it is to lie about the data.
  std::optional<uint32_t> stated_size;
};

// A stored member of these bytes.
ArjMember stored_member(const std::string& name, const std::vector<uint8_t>& data);
// An archive: main header (with comment) and members, ended by the end marker.
std::vector<uint8_t> build_arj(const std::vector<ArjMember>& members, const std::string& comment = "",
                               uint8_t main_flags = 0, const std::string& main_name = "TEST.ARJ");
// One header, signature to extended-header terminator.
std::vector<uint8_t> build_header(const ArjMember& m, const std::string& comment);

// Bits written most significant first, as the decoders read them.
class BitWriter {
 public:
  void put(uint32_t value, int bits);
  std::vector<uint8_t> finish() const;  // pads the last byte with zeros
 private:
  std::vector<uint8_t> bytes_;
  int used_ = 0;  // bits used in the last byte
};

// A method 1 to 3 block in which every symbol is the one literal or length
// char_symbol (and the one position symbol) and no code takes a bit: symbols 0
// stands for 65536.
void put_constant_block(BitWriter& w, uint16_t symbols, uint16_t char_symbol, uint16_t position_symbol = 0);

}  // namespace kel
