// Messages by number from the catalog, shown in the message area (or as teletype
// text before the menu screen exists); a fatal one returns to the error point.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kel {

// The number of the last fatal message (tools and tests tell failures apart by it).
extern int16_t g_last_fatal_message;

void show_message(int16_t number, std::initializer_list<const char*> args = {});

// A member that was skipped or damaged: the message is shown as usual and also
// kept (after prefix, when given), because the next member's message covers it
// at once and an install must end by showing what went wrong. The kept texts are
// cut at a whole message when their buffer is full; the count goes on.
void show_kept_message(const char* prefix, int16_t number, std::initializer_list<const char*> args = {});
// Forgets the kept messages (an install starts).
void clear_kept_messages();
// The kept texts, one after the other, and how many messages were kept.
const char* kept_messages();
int kept_message_count();
[[noreturn]] void fatal_message(int16_t number, std::initializer_list<const char*> args = {});

}  // namespace kel
