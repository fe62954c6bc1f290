// kelpack list --json: what an archive or an installer image holds, for scripts
// and packaging tools. The fields are described in kelpack(1).
#pragma once

#include <string>

namespace kel::pack {

// Prints the listing of file (an archive, a set's first volume or an image) as
// one JSON object on standard output. kExitOk, or kExitDamage when a part cannot
// be read (the object then names the error).
int list_json_command(const std::string& file);

// text (8-bit, code page 437) as a JSON string with its quotes: every byte as
// the character the PC shows, control bytes escaped.
std::string json_string(const char* text, size_t length);
std::string json_string(const std::string& text);

}  // namespace kel::pack
