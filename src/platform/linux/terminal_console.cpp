#include "platform/linux/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/linux/cp437.h"
#include "platform/linux/key_decoder.h"
#include "platform/linux/signals.h"
#include "platform/linux/terminfo.h"
#include "platform/video.h"

namespace kel::platform {
namespace {

constexpr int kEscTimeoutMs = 50;  // a lone Esc is answered well within 100 ms
constexpr int kRows = 25;
constexpr int kMaxColumns = 80;

// State the signal handler needs, kept where an async-signal-safe handler can reach it.
struct termios g_saved_termios;
struct termios g_raw_termios;
volatile sig_atomic_t g_termios_saved = 0;
volatile sig_atomic_t g_raw_active = 0;     // the terminal is in the installer's mode
volatile sig_atomic_t g_raw_wanted = 0;     // and is to be put back so after a stop
volatile sig_atomic_t g_screen_entered = 0;
// Set when the terminal changed its size: the next showing paints every cell anew.
volatile sig_atomic_t g_resized = 0;

void on_resize(int) { g_resized = 1; }

// Why the console gave the installer no text screen (empty while it gave one).
char g_refusal[64];

const char kRestoreSequence[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

void restore_terminal_raw() {
  if (g_screen_entered) {
    ssize_t ignored = ::write(STDOUT_FILENO, kRestoreSequence, sizeof kRestoreSequence - 1);
    (void)ignored;
    g_screen_entered = 0;
  }
  if (g_termios_saved) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
  g_raw_active = 0;
}

// After a stop (Ctrl-Z, then fg): the terminal as the installer had it.
bool resume_terminal_raw() {
  if (!g_raw_wanted) return false;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_raw_termios);
  g_raw_active = 1;
  return true;
}

// PC colour numbers to ANSI colour numbers.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_sgr(std::string& out, uint8_t attr, bool colour) {
  out += "\x1b[0";
  if (colour) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    // Appended piece by piece: GCC 12 at -O3 takes ";" + a temporary for an
    // overlapping copy (-Wrestrict) that cannot happen.
    out += ';';
    out += std::to_string((fg & 8 ? 90 : 30) + kPcToAnsi[fg & 7]);
    out += ';';
    out += std::to_string((bg & 8 ? 100 : 40) + kPcToAnsi[bg & 7]);
  } else {
    // Monochrome adapter: reverse, intense and underline are what it can show.
    if ((attr & 0x70) != 0 && (attr & 0x07) == 0) out += ";7";
    if (attr & 0x08) out += ";1";
    if ((attr & 0x07) == 1) out += ";4";
    if ((attr & 0x77) == 0) out += ";8";
  }
  out += "m";
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void write_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

class TerminalConsole : public ConsoleBackend {
 public:
  explicit TerminalConsole(bool end_text_with_line_feed) : end_text_with_line_feed_(end_text_with_line_feed) {
    stdin_tty_ = ::isatty(STDIN_FILENO);
    stdout_tty_ = ::isatty(STDOUT_FILENO);
    if (stdin_tty_ && ::tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) {
      g_termios_saved = 1;
      enter_raw();
    }
    set_terminal_hooks({restore_terminal_raw, resume_terminal_raw});
    if (stdout_tty_) {
      // Without SA_RESTART: a wait for a key wakes up and the screen is repainted.
      struct sigaction sa{};
      sa.sa_handler = on_resize;
      sigemptyset(&sa.sa_mask);
      ::sigaction(SIGWINCH, &sa, nullptr);
    }
    ::clock_gettime(CLOCK_MONOTONIC, &start_);
  }

  ~TerminalConsole() override { shutdown(); }

  uint8_t initial_video_mode() override {
    if (!stdout_tty_) {
      std::snprintf(g_refusal, sizeof g_refusal, "standard output is no terminal");
      return kModeNotText;
    }
    struct winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) {
      std::snprintf(g_refusal, sizeof g_refusal, "the terminal does not tell its size");
      return kModeNotText;
    }
    if (ws.ws_col < 80 || ws.ws_row < 25) {
      std::snprintf(g_refusal, sizeof g_refusal, "the terminal is %dx%d", ws.ws_col, ws.ws_row);
      return kModeNotText;
    }
    if (const char* nc = ::getenv("NO_COLOR"); nc != nullptr && *nc != '\0') return 7;
    return terminfo_colour_count(STDOUT_FILENO) >= 8 ? 3 : 7;
  }

  // Teletype text is gathered and sent before any wait, drawing, hand-over or exit.
  void write_stdout(const char* data, size_t size) override {
    if (size > 0) last_text_byte_ = data[size - 1];
    pending_.append(data, size);
    if (pending_.size() >= 16384) flush_text();
  }

  void present(const ScreenImage& image) override {
    flush_text();
    if (repaint_requested()) shadow_valid_ = false;
    if (image.cells != last_cells_.data()) {
      last_cells_.assign(image.cells, image.cells + 2 * image.columns * image.rows);
      last_image_ = image;
      last_image_.cells = last_cells_.data();
    }
    std::string out;
    bool colour = image.mode != 7;
    if (!g_screen_entered || g_resized) {
      // A resized terminal keeps a part of the old picture, or none: all of it
      // is painted again.
      g_screen_entered = 1;
      g_resized = 0;
      out += "\x1b[0m\x1b[H\x1b[2J";
      shadow_valid_ = false;
    }
    int columns = image.columns < kMaxColumns ? image.columns : kMaxColumns;
    int last_attr = -1, at_row = -1, at_col = -1;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < columns; ++col) {
        int i = 2 * (row * image.columns + col);
        uint8_t ch = image.cells[i], attr = image.cells[i + 1];
        uint8_t* shadow = &shadow_[2 * (row * kMaxColumns + col)];
        if (shadow_valid_ && shadow[0] == ch && shadow[1] == attr) continue;
        shadow[0] = ch;
        shadow[1] = attr;
        if (row != at_row || col != at_col) {
          out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
        }
        if (attr != last_attr) {
          append_sgr(out, attr, colour);
          last_attr = attr;
        }
        append_utf8(out, ch == 0 ? U' ' : cp437_to_unicode(ch));
        at_row = row;
        at_col = col + 1;
      }
    }
    shadow_valid_ = true;
    bool hidden = (image.cursor_shape & 0x2000) != 0;
    if (hidden) {
      out += "\x1b[?25l";
    } else {
      out += "\x1b[?25h";
    }
    // The terminal's cursor always ends on the BIOS cursor, shown or not: that
    // is where the shell goes on after the program ends.
    int r = image.cursor_row < kRows ? image.cursor_row : kRows - 1;
    int c = image.cursor_column < columns ? image.cursor_column : columns - 1;
    out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
    write_all(STDOUT_FILENO, out);
  }

  void pump_keys(bool block) override {
    if (block) flush_text();
    if (ended_) return;
    std::vector<int> keys;
    int timeout = block ? -1 : 0;
    for (;;) {
      if (repaint_requested() || g_resized) repaint();
      struct pollfd p{STDIN_FILENO, POLLIN, 0};
      int r = ::poll(&p, 1, timeout);
      if (r < 0) {
        if (errno == EINTR) continue;  // a resize is painted at the loop's top
        ended_ = true;
        break;
      }
      if (r == 0) {
        if (decoder_.pending()) decoder_.timeout(keys);
        break;
      }
      uint8_t bytes[256];
      ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        decoder_.timeout(keys);
        ended_ = true;
        break;
      }
      for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i], keys);
      if (!decoder_.pending() && !keys.empty()) break;
      // An open sequence: wait briefly for its rest, then take it as it stands.
      timeout = decoder_.pending() ? kEscTimeoutMs : 0;
      if (!block && !decoder_.pending()) break;
    }
    for (int k : keys) keyboard_push(k);
  }

  bool input_ended() override { return ended_; }

  uint32_t ticks() override {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    double seconds = static_cast<double>(now.tv_sec - start_.tv_sec) + (now.tv_nsec - start_.tv_nsec) / 1e9;
    return static_cast<uint32_t>(seconds * 18.2065);
  }

  void suspend() override {
    flush_text();
    g_raw_wanted = 0;
    restore_terminal_raw();
  }

  void resume() override {
    if (g_termios_saved) enter_raw();
    shadow_valid_ = false;
  }

  void shutdown() override {
    // Teletype output (a direct install) ends with a line end, so the shell's
    // prompt does not follow the last message on its line.
    if (end_text_with_line_feed_ && last_text_byte_ != '\0' && last_text_byte_ != '\n' && !g_screen_entered)
      pending_ += '\n';
    last_text_byte_ = '\0';
    flush_text();
    g_raw_wanted = 0;
    if (g_screen_entered) {
      // A normal end leaves the cursor where the program put it (the last
      // showing placed it) and the screen unscrolled, as the PC leaves them.
      write_all(STDOUT_FILENO, "\x1b[0m\x1b[?25h");
      g_screen_entered = 0;
    }
    restore_terminal_raw();
  }

 private:
  void enter_raw() {
    struct termios raw = g_saved_termios;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_raw_termios = raw;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    g_raw_active = 1;
    g_raw_wanted = 1;
  }

  // The whole screen sent anew, as last presented (after the terminal was away).
  void repaint() {
    shadow_valid_ = false;
    if (!last_cells_.empty()) present(last_image_);
  }

  void flush_text() {
    if (pending_.empty()) return;
    write_all(STDOUT_FILENO, pending_);
    pending_.clear();
  }

  std::string pending_;
  bool end_text_with_line_feed_ = false;
  char last_text_byte_ = '\0';  // of the teletype text written so far
  bool stdin_tty_ = false;
  bool stdout_tty_ = false;
  bool ended_ = false;
  bool shadow_valid_ = false;
  uint8_t shadow_[2 * kRows * kMaxColumns] = {};
  std::vector<uint8_t> last_cells_;
  ScreenImage last_image_{};
  KeyDecoder decoder_;
  struct timespec start_{};
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_terminal_console(bool end_text_with_line_feed) {
  return std::make_unique<TerminalConsole>(end_text_with_line_feed);
}

const char* terminal_refusal() { return g_refusal[0] != '\0' ? g_refusal : nullptr; }

bool terminal_size(int& columns, int& rows) {
  struct winsize ws{};
  if (!::isatty(STDOUT_FILENO) || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

}  // namespace kel::platform
