#include <sched.h>
#include <unistd.h>

#include <algorithm>

#include "processors.hpp"

namespace hanoi {

std::uint32_t available_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<std::uint32_t>(std::max(CPU_COUNT(&allowed), 1));
  }
  // More processors than the set holds: those online.
  return static_cast<std::uint32_t>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

}  // namespace hanoi
