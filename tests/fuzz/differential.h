// Runs the clear and the fast decoder on the same member and compares what
// matters: the output, the message raised, and where the input stands after.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/crc.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/member_decoding.h"
#include "archive/output.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "fuzz_support.h"

namespace kel::differential {

struct Result {
  std::vector<uint8_t> output;
  int message = 0;        // 0, or the fatal message raised
  int32_t position = 0;   // where the input stands after the member
  uint32_t compressed_left = 0;
};

// Decodes the member that starts at start in file, csize packed bytes long.
inline Result run(bool fast, uint16_t method, const std::vector<uint8_t>& file, uint32_t start, uint32_t csize,
                  uint32_t original_size) {
  Result r;
  if (!fuzzing::write_on_drive_a("IN", file.data(), file.size())) return r;
  // The same stale history for both: damaged members may copy from it.
  for (int i = 0; i < kRingSize; ++i) g_ring[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  archive_close();
  if (archive_open("A:\\IN") != 0) return r;
  archive_seek(static_cast<int32_t>(start), Origin::start);
  g_member = MemberHeader{};
  g_member.method = method;
  g_member.compressed_size = g_member.compressed_left = csize;
  g_member.original_size = original_size;
  r.output.assign(original_size, 0);
  g_output = OutputState{};
  g_output.output_pointer = r.output.data();
  g_output.output_limit = original_size;
  g_running_crc = 0xFFFFFFFFu;
  g_fast_decoders = fast;
  g_last_fatal_message = 0;
  if (recover([&] { decode_member(method, static_cast<int32_t>(original_size)); }) != kRecoveryFinished)
    r.message = g_last_fatal_message;
  r.output.resize(static_cast<size_t>(g_output.output_pointer - r.output.data()));
  r.position = archive_tell();
  r.compressed_left = g_member.compressed_left;
  g_output = OutputState{};
  g_fast_decoders = true;
  archive_close();
  return r;
}

// True when the fast decoder agrees with the clear one; why not, in what.
inline bool agree(const Result& clear, const Result& fast, std::string* what = nullptr) {
  auto fail = [&](const char* w) {
    if (what) *what = w;
    return false;
  };
  if (clear.message != fast.message) return fail("message");
  if (clear.message != 0) return true;  // the member is abandoned either way
  if (clear.output != fast.output) return fail("output");
  if (clear.position != fast.position) return fail("input position");
  if (clear.compressed_left != fast.compressed_left) return fail("compressed_left");
  return true;
}

}  // namespace kel::differential
