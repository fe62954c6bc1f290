// How many processors this program may run on: those of its affinity mask (a
// machine shared out with taskset or a container's cpuset gives fewer than it has),
// and of them how many other work leaves free.
#pragma once

namespace kel::platform {

unsigned processor_count();

// The processors of processor_count() that the machine's load (its runnable
// threads over the last minute, shared evenly over all its processors) leaves
// to this program; at least 1.
unsigned free_processor_count();

}  // namespace kel::platform
