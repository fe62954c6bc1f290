// Loading the message catalog from the payload, and the command line.
#pragma once

namespace kel {

// Extracts the catalog into memory and parses it; false when it cannot be read.
bool load_catalog();
// Reads the options of arguments 1 onward; returns true after a usage error.
bool read_command_line(int argc, const char* const* argv);
// The usage text with the installer's base name.
void show_usage();

}  // namespace kel
