// The console in a real terminal (tmux at 80x25).
#include <gtest/gtest.h>

#include <string>

#include "terminal_support.h"

namespace kel {
namespace {

TEST(RealTerminal, FramesTextAndKeysArriveAsPcCodes) {
  // The probe runs in a tmux session.
  TmuxSession tmux(std::string(KEL_BINARY_DIR) + "/kel_console_probe");
  // Without tmux the session does not start and the test is skipped rather than failed.
  if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
  std::string screen = tmux.wait_for("Hello from the message box");
  EXPECT_NE(screen.find("╔════"), std::string::npos) << screen;
  EXPECT_NE(screen.find("══Installable programs═"), std::string::npos) << screen;
  EXPECT_NE(screen.find("║ Hello from the message box (probe)"), std::string::npos) << screen;
  tmux.send_keys("F1");
  tmux.send_keys("Up");
  tmux.send_keys("Escape");
  tmux.send_keys("Down");
  // Waiting for the last key's code ensures all four keys have been handled. Extended keys arrive
  // as 256 plus the PC scan code: F1 gives 315, Up 328, Down 336, and Escape gives its ASCII code
  // 27.
  screen = tmux.wait_for("key 336");
  EXPECT_NE(screen.find("key 315"), std::string::npos) << screen;
  EXPECT_NE(screen.find("key 328"), std::string::npos) << screen;
  EXPECT_NE(screen.find("key 27"), std::string::npos) << screen;
  EXPECT_NE(screen.find("key 336"), std::string::npos) << screen;
  tmux.send_keys("q");
  ASSERT_TRUE(tmux.wait_exit());
  EXPECT_EQ(tmux.exit_status(), 0);
  // The last screen stays readable after the program ends.
  EXPECT_NE(tmux.capture().find("Hello from the message box"), std::string::npos);
}

TEST(RealTerminal, TooSmallATerminalRefusesTheVideoMode) {
  // stty narrows the terminal to 60 columns before the probe starts, fewer than the 80 the mode
  // needs.
  TmuxSession tmux("stty cols 60; " + std::string(KEL_BINARY_DIR) + "/kel_console_probe");
  if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.wait_exit());
  EXPECT_EQ(tmux.exit_status(), 255);
  EXPECT_NE(tmux.capture().find("Illegal video mode"), std::string::npos);
}

}  // namespace
}  // namespace kel
