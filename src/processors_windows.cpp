/*
 * Counts the processors in this process's affinity mask, giving at least one.
 */
#include <windows.h>

#include <bit>

#include "processors.hpp"

namespace hanoi {

std::uint32_t available_processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  // The call can succeed with a zero mask when threads span processor groups.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) {
    return 1;
  }
  return static_cast<std::uint32_t>(std::popcount(static_cast<unsigned long long>(process)));
}

}  // namespace hanoi
