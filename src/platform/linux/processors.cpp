/*
 * Counts the processors this program may use, from its affinity mask or else the hardware count,
 * and estimates how many of them the one-minute load average leaves free.
 */
#include "platform/linux/processors.h"

#include <sched.h>
#include <stdlib.h>

#include <thread>

namespace kel::platform {

unsigned processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0, so at least 1 is reported.
  return n > 0 ? n : 1;
}

unsigned free_processor_count() {
  unsigned mine = processor_count();
  double load = 0;
  // Without a load average, every allowed processor counts as free.
  if (::getloadavg(&load, 1) != 1) return mine;
  unsigned all = std::thread::hardware_concurrency();
  // Keeps the share below one when the hardware count is 0 or smaller than the mask.
  if (all < mine) all = mine;
  // The share of the load that falls on this program's processors, rounded.
  double busy = load * mine / all;
  // With load 6, mine 4 and all 8, busy is 3 and one processor is free; a rounded busy of 4 or
  // more returns 1 instead of wrapping the unsigned subtraction.
  if (busy + 0.5 >= mine) return 1;
  unsigned free = mine - static_cast<unsigned>(busy + 0.5);
  return free > 0 ? free : 1;
}

}  // namespace kel::platform
