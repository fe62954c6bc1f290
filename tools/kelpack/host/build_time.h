// The time kelpack writes where no file's own time applies: an archive's main
// header and the image's message catalog member. The same inputs give the same
// bytes: with SOURCE_DATE_EPOCH set (reproducible-builds.org) it is that time,
// otherwise the newest modification time of the inputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel::pack {

// SOURCE_DATE_EPOCH when it is set and holds a number of seconds; error receives
// a note when it is set but is no number.
bool source_date_epoch(int64_t& seconds, std::string& error);

// Unix seconds: SOURCE_DATE_EPOCH when it holds a number of seconds, else the
// newest modification time of the host files and trees in inputs (the working
// time when none can be read). error receives a note when SOURCE_DATE_EPOCH is
// set but is no number.
int64_t build_time(const std::vector<std::string>& inputs, std::string& error);

}  // namespace kel::pack
