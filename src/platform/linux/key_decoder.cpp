#include "platform/linux/key_decoder.h"

#include "platform/linux/cp437.h"

namespace kel::platform {
namespace {

// "CSI n ~" keys of xterm, the Linux console, rxvt and screen/tmux.
int tilde_key(int n) {
  switch (n) {
    case 1: case 7: return kKeyHome;
    case 2: return kKeyInsert;
    case 3: return kKeyDelete;
    case 4: case 8: return kKeyEnd;
    case 5: return kKeyPageUp;
    case 6: return kKeyPageDown;
    case 11: case 12: case 13: case 14: case 15: return kKeyF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return kKeyF1 + 5 + (n - 17);
    case 23: return kKeyF11;
    case 24: return kKeyF12;
    default: return 0;
  }
}

// Final letters shared by CSI and SS3.
int letter_key(uint8_t c) {
  switch (c) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    case 'P': return kKeyF1;
    case 'Q': return kKeyF1 + 1;
    case 'R': return kKeyF1 + 2;
    case 'S': return kKeyF1 + 3;
    default: return 0;
  }
}

// The PC's scan code of the key that types c, for Alt plus that key (the BIOS
// gives Alt+X as 256 + 0x2D); 0 for a character without one.
int alt_scan_code(uint8_t c) {
  static const char kRows[][13] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static const int kFirst[] = {0x78, 0x10, 0x1E, 0x2B};
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  for (int row = 0; row < 4; ++row)
    for (int i = 0; kRows[row][i] != '\0'; ++i)
      if (kRows[row][i] == c) return kFirst[row] + i;
  switch (c) {
    case 8: case 127: return 0x0E;  // Backspace
    case 9: return 0xA5;            // Tab
    case 10: case 13: return 0x1C;  // Enter
    default: return 0;
  }
}

// Function and cursor keys with Shift, Ctrl or Alt (xterm's modifier parameter
// 2 to 8: 1 + Shift 1, Alt 2, Ctrl 4) are keys of their own on the PC. Alt wins
// over Ctrl, Ctrl over Shift, as the BIOS has it; the grey cursor keys give the
// same codes with Shift as without.
int modified_key(int key, int modifier) {
  int bits = modifier - 1;
  bool alt = (bits & 2) != 0, ctrl = (bits & 4) != 0, shift = (bits & 1) != 0;
  if (key >= kKeyF1 && key <= kKeyF10) {
    int n = key - kKeyF1;
    if (alt) return 256 + 0x68 + n;
    if (ctrl) return 256 + 0x5E + n;
    if (shift) return 256 + 0x54 + n;
    return key;
  }
  if (key == kKeyF11 || key == kKeyF12) {
    int n = key - kKeyF11;
    if (alt) return 256 + 0x8B + n;
    if (ctrl) return 256 + 0x89 + n;
    if (shift) return 256 + 0x87 + n;
    return key;
  }
  struct Cursor {
    int key, with_ctrl, with_alt;
  };
  static const Cursor kCursorKeys[] = {
      {kKeyHome, 0x77, 0x97}, {kKeyUp, 0x8D, 0x98},    {kKeyPageUp, 0x84, 0x99},   {kKeyLeft, 0x73, 0x9B},
      {kKeyRight, 0x74, 0x9D}, {kKeyEnd, 0x75, 0x9F},  {kKeyDown, 0x91, 0xA0},     {kKeyPageDown, 0x76, 0xA1},
      {kKeyInsert, 0x92, 0xA2}, {kKeyDelete, 0x93, 0xA3},
  };
  for (const Cursor& k : kCursorKeys) {
    if (k.key != key) continue;
    if (alt) return 256 + k.with_alt;
    if (ctrl) return 256 + k.with_ctrl;
    return key;
  }
  return key;
}

int plain_key(uint8_t c) {
  if (c == 127) return kKeyBackspace;  // most terminals send DEL for Backspace
  if (c == '\n') return kKeyEnter;     // piped answers end their lines with LF
  return c;
}

}  // namespace

void KeyDecoder::feed(uint8_t c, std::vector<int>& out) {
  switch (state_) {
    case State::ground:
      if (c == 27) {
        state_ = State::escape;
      } else if (c >= 0xC2 && c <= 0xF4) {
        state_ = State::utf8;
        utf8_left_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        code_point_ = c & (c >= 0xF0 ? 0x07 : c >= 0xE0 ? 0x0F : 0x1F);
      } else if (c >= 0x80) {
        // a stray continuation byte or an invalid lead byte: no key
      } else if (c != 0) {
        out.push_back(plain_key(c));
      }
      return;
    case State::utf8:
      if ((c & 0xC0) != 0x80) {
        state_ = State::ground;
        feed(c, out);
        return;
      }
      code_point_ = (code_point_ << 6) | (c & 0x3F);
      if (--utf8_left_ == 0) {
        state_ = State::ground;
        if (uint8_t pc = unicode_to_cp437(code_point_)) out.push_back(pc);
      }
      return;
    case State::escape:
      if (c == '[') {
        state_ = State::csi;
        param_len_ = 0;
        csi_bracket_ = false;
      } else if (c == 'O') {
        state_ = State::ss3;
      } else if (c == 27) {
        out.push_back(kKeyEscape);  // Esc Esc: the first is a key of its own
      } else {
        // Esc and a character at once: the terminal's Alt plus that key, which
        // the PC reports as 256 + the key's scan code (no key without one). It
        // must not count as Esc, which leaves the menu.
        state_ = State::ground;
        if (int scan = alt_scan_code(c)) out.push_back(256 + scan);
      }
      return;
    case State::ss3:
      state_ = State::ground;
      if (int k = letter_key(c)) out.push_back(k);
      return;
    case State::csi:
      if (c == '[' && param_len_ == 0 && !csi_bracket_) {
        csi_bracket_ = true;
        return;
      }
      if (csi_bracket_) {
        // Linux console F1 to F5: ESC [ [ A .. E
        state_ = State::ground;
        if (c >= 'A' && c <= 'E') out.push_back(kKeyF1 + (c - 'A'));
        return;
      }
      if (c >= 0x30 && c <= 0x3F) {
        if (param_len_ < static_cast<int>(sizeof params_)) params_[param_len_++] = c;
        return;
      }
      if (c >= 0x20 && c <= 0x2F) return;  // intermediate bytes
      if (c >= 0x40 && c <= 0x7E) {
        state_ = State::ground;
        finish_csi(c, out);
        return;
      }
      // A control byte breaks the sequence; it counts on its own.
      state_ = State::ground;
      feed(c, out);
      return;
  }
}

void KeyDecoder::finish_csi(uint8_t final_byte, std::vector<int>& out) {
  // The first parameter names the key; a second one (";5") is its modifiers.
  int first = 0, modifier = 0;
  bool digits = false;
  int i = 0;
  for (; i < param_len_ && params_[i] != ';'; ++i) {
    if (params_[i] < '0' || params_[i] > '9') return;  // private sequences: no key
    if (first < 1000) first = first * 10 + (params_[i] - '0');
    digits = true;
  }
  for (++i; i < param_len_ && params_[i] >= '0' && params_[i] <= '9'; ++i)
    if (modifier < 1000) modifier = modifier * 10 + (params_[i] - '0');
  int key = 0;
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    key = digits ? tilde_key(first) : 0;
  } else if (final_byte == 'Z') {
    key = 256 + 0x0F;  // Shift-Tab
  } else {
    key = letter_key(final_byte);
  }
  if (key && modifier >= 2 && modifier <= 8) key = modified_key(key, modifier);
  if (key) out.push_back(key);
}

void KeyDecoder::timeout(std::vector<int>& out) {
  if (state_ == State::escape) out.push_back(kKeyEscape);
  state_ = State::ground;
}

}  // namespace kel::platform
