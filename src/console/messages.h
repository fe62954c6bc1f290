// Messages by number from the catalog, shown in the message area (or as teletype
// text before the menu screen exists); a fatal one returns to the error point.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kel {

// The number of the last fatal message (tools and tests tell failures apart by it).
extern int16_t g_last_fatal_message;

void show_message(int16_t number, std::initializer_list<const char*> args = {});
[[noreturn]] void fatal_message(int16_t number, std::initializer_list<const char*> args = {});

}  // namespace kel
