// kelpack list --json: what an archive or an installer image holds, for scripts
// and packaging tools. The fields are described in kelpack(1).
#pragma once

#include <cstdint>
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
// A host path (UTF-8 already) as a JSON string with its quotes.
std::string json_host(const std::string& host);

// The JSON object of the archive whose first volume is the file at dos_path (its
// volumes beside it), as list --json gives each archive, named name and its
// volumes by their file names: a disk's files. sound becomes false when a volume
// cannot be read.
std::string json_archive_on_disk(const std::string& dos_path, const std::string& name, bool& sound);

// A DOS time stamp in ISO 8601 ("2001-01-01T12:00:00").
std::string json_date(uint32_t dos_stamp);

}  // namespace kel::pack
