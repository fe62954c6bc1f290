// Turns the bytes a terminal sends into the PC's key codes: 1 to 255 for
// characters, 256 + BIOS scan code for function and cursor keys (F1 = 315,
// Up = 328). A pure parser: one byte in, zero or more keys out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/keys.h"

namespace kel::platform {

class KeyDecoder {
 public:
  // Feeds one byte; decoded keys are appended to out.
  void feed(uint8_t byte, std::vector<int>& out);
  // No byte followed within the Esc timeout: a lone Esc is Esc, and a broken
  // sequence gives what it can.
  void timeout(std::vector<int>& out);
  // True while a sequence is open (the caller then waits for the timeout).
  bool pending() const { return state_ != State::ground; }

 private:
  enum class State { ground, escape, csi, ss3, utf8 };
  void finish_csi(uint8_t final_byte, std::vector<int>& out);
  State state_ = State::ground;
  uint8_t params_[16] = {};
  int param_len_ = 0;
  bool csi_bracket_ = false;  // Linux console "ESC [ [" function keys
  uint32_t code_point_ = 0;
  int utf8_left_ = 0;
};

}  // namespace kel::platform
