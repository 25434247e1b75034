/*
 * Counts the CPUs in the affinity mask; if it can't be read, hardware_concurrency() stands in,
 * with its "unknown" 0 raised to 1.
 */
#include "platform/cores.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace kavo {

int usable_cores() {
    cpu_set_t given;
    CPU_ZERO(&given);
    if (sched_getaffinity(0, sizeof given, &given) == 0) return std::max(1, CPU_COUNT(&given));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace kavo
