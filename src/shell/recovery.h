// Error reporting by message number, and the two recovery points. A return to a
// recovery point is a C++ exception caught exactly where that point is set: the
// start-up, the menu's key loop, each member in the archive driver, and the
// restart point before the menu screen is set up.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kel {

// Thrown by fatal_message (and by Esc in the progress indicator): control returns
// to the error point in force with the value 1.
struct ErrorPointReturn {};
// Thrown after a run command: control returns to the restart point.
struct RestartPointReturn {};

// Exit statuses.
constexpr int kExitNormal = 0;
constexpr int kExitUsage = 1;
constexpr int kExitStartupFailed = 255;

// The number of the last fatal message (tools and tests tell failures apart by it).
extern int16_t g_last_fatal_message;

void show_message(int16_t number, std::initializer_list<const char*> args = {});
[[noreturn]] void fatal_message(int16_t number, std::initializer_list<const char*> args = {});
[[noreturn]] void return_to_error_point();

}  // namespace kel
