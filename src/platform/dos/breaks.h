// Ctrl-C and Ctrl-Break belong to the installer while it runs. DOS would
// print "^C" and end the program (and COMMAND.COM would ask whether to
// terminate the batch file); instead a break is a key: the keyboard gives it
// as Esc where the installer reads keys (the menu, the prompts, the check
// between members and during extraction), and until then it waits, as a key
// in the buffer does. So a break takes the installer's own way out: the
// unfinished file deleted, the screen restored, the errorlevel of an Esc.
//
// How: the installer owns INT 23h (DOS's break) and INT 1Bh (the BIOS's
// Ctrl-Break), both only noting the break; DOS's own checking (BREAK ON) is off
// while it runs; keys are read from the BIOS (INT 16h), which never checks.
// A program run by the run command gets DOS's handlers and the user's BREAK
// setting back for its time, so the user can stop it as DOS allows.
#pragma once

#include <cstdint>

namespace kel::dos {

void breaks_take();       // at start, and after a run program
void breaks_give_back();  // before a run program, and at every end
// A break noted and not yet given as a key.
bool break_pending();
void break_taken();

// Ends the program with the status, DOS's vectors given back first.
[[noreturn]] void end_program(uint8_t status);

}  // namespace kel::dos
