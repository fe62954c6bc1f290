// The checks kelpack makes of what an installer reads: install scripts, the
// message catalog and the member names of a program archive. Each check adds
// one text per problem; none stops at the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kel::pack {

using Problems = std::vector<std::string>;

// A problem's text as it is printed: it quotes names and script lines from the
// archive, whose control bytes are shown as '?' (as the installer's screen
// shows them), not sent to the terminal.
std::string shown_problem(std::string text);

// An install script (an archive's comment): every keyword one the installer
// knows, DIR present, directory values within 79 characters, a BATCH name of at
// most eight plain characters. target receives the directory the archive is
// installed into by default (empty when the script has no DIR).
void check_script(const std::string& script, std::string& target, Problems& problems);

// A message catalog file: it must hold every message of the shipped catalog the
// installer shows, each number once, and no more messages than the installer reads.
void check_catalog(const std::vector<uint8_t>& bytes, Problems& problems);

// One archive (all its volumes) at start in the file at dos_path (on a mapped
// drive): readable headers, an install script when need_script, and the member
// names (see MemberNameRules) below the script's target.
// comment, when given, receives the archive's comment.
void check_archive_layout(const std::string& dos_path, int32_t start, bool need_script, Problems& problems,
                          std::string* comment = nullptr);

// The heap the installer has on DOS (its data segment holds it beside its buffers
// and stack), and what the catalog and the install scripts take of it: the
// catalog is held whole, and each value a script gives the program (DIR, BATCH,
// DESC, CONFECT, TITLE, EXEC) is a block of its own.
size_t dos_heap_of_catalog(size_t catalog_bytes);
size_t dos_heap_of_script(const std::string& comment);
// A problem when the catalog and the scripts of an image's programs take more
// heap than the DOS installer has: it would stop with "Out of memory" at start.
void check_dos_heap(size_t bytes, Problems& problems);

// True when the host file begins with an MZ header that carries the payload
// locator: an installer image.
bool is_installer_image(const std::vector<uint8_t>& bytes);

}  // namespace kel::pack
