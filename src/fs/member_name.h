// The fate of an archive member's stored name: the one place that decides where
// a member may be written, or that it is not written at all. Names come from
// archives, which are outside input; nothing a name says may put a file outside
// the target directory or open a DOS device.
#pragma once

#include <stddef.h>

#include "format/dos_name.h"
#include "fs/compose_path.h"

namespace kel {

// Reduces a stored member name to a path relative to the target directory, in out
// (kPathSize bytes): every drive prefix ("X:") and every leading separator is
// dropped, in any order and number; '/' and '\' both separate, and out uses '\'.
// Returns false (out empty) when the name is refused:
// - it is empty or reduces to nothing, or ends with a separator;
// - a component is empty, "." or "..", starts or ends with a dot, holds a blank
//   or more than one dot (DOS makes another name of it, or none);
// - a component is a DOS device (CON, NUL, AUX, PRN, CLOCK$, COM1-9, LPT1-9),
//   with or without an extension;
// - it holds a byte below 32, 127, a wildcard ('?', '*'), a colon anywhere but in
//   a dropped drive prefix, or one of < > | " + , ; = [ ] (no DOS name holds
//   them);
// - it does not fit in 79 characters.
// Bytes 128 to 255 are national characters of DOS names and are kept.
bool reduce_member_name(const char* stored, char* out);

// True when text can stand in a DOS path as it is: it holds none of the bytes a
// member name is refused for, and a colon only after a leading drive letter,
// when a drive may be named at all (a subdirectory's path names none).
// Install scripts' directories are checked with it: a control byte or a line
// end there would end up in every path composed from them.
bool is_dos_path_text(const char* text, bool may_name_drive);

// The output path of a member below target (a directory path): path holds the
// stored name (kPathSize bytes) and receives the composed output path. False when
// the name is refused or the output path would exceed 79 characters; path is then
// unchanged.
bool place_member_name(const char* target, char* path);

}  // namespace kel
