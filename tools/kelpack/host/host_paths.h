// kelpack speaks of the user's files: the installer's code names them by DOS
// paths on the drives a session maps (A:\GAME.ARJ, C:\DATA\LEVELS.DAT); what
// kelpack prints names them as the user does (work/GAME.ARJ, out/DATA/LEVELS.DAT).
#pragma once

#include <memory>
#include <string>

#include "platform/linux/console_backend.h"

namespace kel::pack {

// Drive letter's DOS paths are shown below the folder the user named as shown
// (empty for the working directory); file, when given, is the DOS path of the
// file the user named, shown as typed.
void host_paths_map(char letter, const std::string& shown_folder, const std::string& dos_file = "",
                    const std::string& shown_file = "");
// Forgets every mapping (a new session).
void host_paths_clear();

// The user's path for a DOS path on a mapped drive: the file named as typed,
// another file by the case it has on the host, a new one with '/' for '\'.
// A path on no mapped drive is returned as it is.
std::string host_path(const std::string& dos_path);

// Every DOS path on a mapped drive inside text, as host_path gives it. A path
// runs to the next blank, line end or quote.
std::string host_paths_in(const std::string& text);

// The console for a command whose installer messages name files: standard output
// goes through host_paths_in a line at a time.
std::unique_ptr<platform::ConsoleBackend> console_with_host_paths(std::unique_ptr<platform::ConsoleBackend> inner);

}  // namespace kel::pack
