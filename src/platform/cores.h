#pragma once
// The cores the program was given: the CPU affinity it inherited (taskset, a cpuset), never more.

namespace kavo {

// How many cores this process may run on; at least 1.
int usable_cores();

}  // namespace kavo
