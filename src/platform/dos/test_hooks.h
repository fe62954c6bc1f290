// A test build of the DOS engine (KEL_DOS_TEST_HOOKS) takes its keys from a
// file and writes the video memory to a file whenever it waits for a key and
// when it ends, so that tests can compare DOS screens cell for cell. The shipped
// engine has none of it: every hook is then a constant.
#pragma once

#include <cstdint>

namespace kel::dos {

#if KEL_DOS_TEST_HOOKS
// Reads the environment: KELKEYS names the key file (bytes as DOS character
// input gives them: 0 and a scan code for an extended key), KELDUMP the
// folder for the screen files SCR000.BIN, SCR001.BIN, ... Clears the screen
// first, so that a screen holds only what the installer wrote.
void test_hooks_start();
bool test_hooks_active();
bool test_keys_left();
bool test_key_waiting();
// The installer waits for a key: the screen is written, and the next key is typed.
void test_wait_for_key();
uint8_t test_read_char();
// Writes the last screen.
void test_hooks_finish();
#else
inline void test_hooks_start() {}
inline bool test_hooks_active() { return false; }
inline bool test_keys_left() { return false; }
inline bool test_key_waiting() { return false; }
inline void test_wait_for_key() {}
inline uint8_t test_read_char() { return 0; }
inline void test_hooks_finish() {}
#endif

}  // namespace kel::dos
