// kelpack list and kelpack test: what an archive or installer image holds, and
// whether every member decodes to its CRC.
#pragma once

#include <string>

namespace kel::pack {

int list_command(const std::string& file);
int test_command(const std::string& file);

}  // namespace kel::pack
