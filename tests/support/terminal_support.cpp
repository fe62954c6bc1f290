/*
 * Drives a program inside a detached tmux session through the tmux command line. The constructor
 * starts the session, later calls send keys, resize the window, write to the pane's terminal or
 * capture its text, and the destructor kills the session. The session name, unique per process and
 * per object, ties every call together. A status file in /tmp, written by the shell once the
 * program ends, serves both wait_exit and exit_status. Calls that change the pane sleep briefly
 * afterwards so the program can react before the next capture.
 */
#include "terminal_support.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "test_support.h"

namespace kel {

TmuxSession::TmuxSession(const std::string& command, const std::string& environment, int columns, int rows) {
  static int counter = 0;
  // The process id keeps parallel test programs apart, and the counter keeps sessions within one
  // program apart.
  name_ = "kel" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  // A stale status file left by an earlier session of the same name would make wait_exit return at
  // once, so it is removed right after being named.
  status_file_ = "/tmp/" + name_ + ".status";
  ::unlink(status_file_.c_str());
  // Without tmux, started_ stays false.
  if (run_command("command -v tmux >/dev/null 2>&1") != 0) return;
  // The backslash stops the outer shell run by run_command from expanding $?, so the inner sh sees
  // it. The status it writes is what wait_exit and exit_status read, and sleep 30 keeps the pane
  // open so the final screen can still be captured after the program has ended.
  std::string inner = environment + " " + command + "; echo \\$? > " + status_file_ + "; sleep 30";
  std::string cmd = "tmux -f /dev/null new-session -d -s " + name_ + " -x " + std::to_string(columns) + " -y " +
                    std::to_string(rows) + " \"env TERM=xterm-256color sh -c '" +
                    inner + "'\"";
  started_ = run_command(cmd) == 0;
  // Wait for the pane to be ready
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TmuxSession::~TmuxSession() {
  if (started_) run_command("tmux kill-session -t " + name_ + " 2>/dev/null");
  ::unlink(status_file_.c_str());
}

void TmuxSession::send_keys(const std::string& keys) {
  run_command("tmux send-keys -t " + name_ + " " + keys);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

std::string TmuxSession::capture() { return run_output("tmux capture-pane -p -t " + name_); }

std::string TmuxSession::capture_joined() { return run_output("tmux capture-pane -pJ -t " + name_); }

// Captures every 50 ms until the text appears; 2.5 seconds becomes a limit of 2500 ms. On timeout
// the last capture is returned anyway, so callers must look for the text themselves, and a limit
// of zero or less returns an empty string.
std::string TmuxSession::wait_for(const std::string& text, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  std::string last;
  while (std::chrono::steady_clock::now() < end) {
    last = capture();
    if (last.find(text) != std::string::npos) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

// The status file appears only after the command has returned, so its existence marks the end
// while the pane itself stays alive for the sleep.
bool TmuxSession::wait_exit(double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    if (file_exists(status_file_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void TmuxSession::resize(int columns, int rows) {
  run_command("tmux resize-window -t " + name_ + " -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// tmux prints the pane's terminal device path followed by a newline, which is stripped before the
// device is opened and written to.
void TmuxSession::scribble(const std::string& bytes) {
  std::string tty = run_output("tmux display-message -p -t " + name_ + " '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
  std::ofstream(tty) << bytes;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

std::string TmuxSession::cursor() {
  std::string at = run_output("tmux display-message -p -t " + name_ + " '#{cursor_x},#{cursor_y}'");
  while (!at.empty() && (at.back() == '\n' || at.back() == '\r')) at.pop_back();
  return at;
}

bool TmuxSession::cursor_visible() {
  // True when tmux's output begins with 1.
  return run_output("tmux display-message -p -t " + name_ + " '#{cursor_flag}'").rfind("1", 0) == 0;
}

// The status stays -1 when the status file cannot be opened, as before the program ends.
int TmuxSession::exit_status() {
  std::ifstream in(status_file_);
  int status = -1;
  in >> status;
  return status;
}

}  // namespace kel
