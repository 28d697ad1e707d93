#include "audio/run_clock.hpp"

#include "stop.hpp"

namespace hanoi {

bool RunClock::wait_until(std::uint64_t until) {
  const std::uint64_t from = now_;
  now_ = until > from ? until : from;
  // A wait is at most a tone and its gap, which fit in 32 bits.
  return sleep_unless_stopped(static_cast<std::uint32_t>(now_ - from));
}

// A member all the same: whether the run must end is a question to its clock.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
bool RunClock::must_end() const { return stop_requested(); }

}  // namespace hanoi
