// kelpack list: what an archive or installer image holds.
#pragma once

#include <string>

namespace kel::pack {

int list_command(const std::string& file);

}  // namespace kel::pack
