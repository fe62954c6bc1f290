// How many processors this program may run on: those of its affinity mask (a
// machine shared out with taskset or a container's cpuset gives fewer than it has).
#pragma once

namespace kel::platform {

unsigned processor_count();

}  // namespace kel::platform
