// The PC's key codes as read_key gives them: 1 to 255 for characters, 256 + the
// BIOS scan code for function and cursor keys.
#pragma once

namespace kel::platform {

enum KeyCode : int {
  kKeyBackspace = 8,
  kKeyEnter = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyF1 = 315,
  kKeyF2 = 316,
  kKeyF10 = 324,
  kKeyHome = 327,
  kKeyUp = 328,
  kKeyPageUp = 329,
  kKeyLeft = 331,
  kKeyRight = 333,
  kKeyEnd = 335,
  kKeyDown = 336,
  kKeyPageDown = 337,
  kKeyInsert = 338,
  kKeyDelete = 339,
  kKeyF11 = 389,
  kKeyF12 = 390,
};

}  // namespace kel::platform
