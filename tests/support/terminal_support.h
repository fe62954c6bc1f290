// Runs a program in a real terminal: tmux (80x25 unless told otherwise), keys
// sent, the pane captured.
#pragma once

#include <string>

namespace kel {

class TmuxSession {
 public:
  // Starts command in a detached session of columns x rows; skips when tmux is missing.
  explicit TmuxSession(const std::string& command, const std::string& environment = "", int columns = 80,
                       int rows = 25);
  ~TmuxSession();
  bool started() const { return started_; }
  void send_keys(const std::string& keys);  // tmux key names, space separated
  std::string capture();                     // the pane's text, rows separated by '\n'
  std::string capture_joined();              // the same, a line wrapped at the right edge joined again
  // Waits until the pane shows text (or seconds pass); returns the last capture.
  std::string wait_for(const std::string& text, double seconds = 10);
  bool wait_exit(double seconds = 10);       // true when the program ended
  void resize(int columns, int rows);        // the window's size (the program gets SIGWINCH)
  // Writes bytes to the terminal behind the program's back.
  void scribble(const std::string& bytes);
  // The terminal's cursor as "column,row" (from 0).
  std::string cursor();
  bool cursor_visible();
  int exit_status();

 private:
  std::string name_;
  std::string status_file_;
  bool started_ = false;
};

}  // namespace kel
