#include "audio/run_clock.hpp"

#include <algorithm>

#include "waits.hpp"

namespace hanoi {

bool RunClock::wait_until(std::uint64_t until) {
  const std::uint64_t from = now_;
  now_ = std::max(until, from);
  return pass(from);
}

bool LiveClock::wait_for(std::uint32_t milliseconds) {
  move_on(milliseconds);
  return sleep_unless_stopped(milliseconds);
}

bool LiveClock::pass(std::uint64_t from) {
  std::uint64_t wait = now() - from;
  if (keep_real_time_) {
    if (!real_start_) {
      real_start_ = std::chrono::steady_clock::now() - std::chrono::milliseconds(static_cast<std::int64_t>(from));
    }
    // Whole milliseconds that real time is past the clock: a wait that ends
    // that much sooner ends on time. What is left of a millisecond is caught
    // up by a later one.
    const auto ahead = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - (*real_start_ + std::chrono::milliseconds(static_cast<std::int64_t>(from))));
    if (ahead.count() > 0) {
      wait -= std::min(wait, static_cast<std::uint64_t>(ahead.count()));
    }
  }
  // A wait is at most a tone and its gap, which fit in 32 bits.
  return sleep_unless_stopped(static_cast<std::uint32_t>(wait));
}

void LiveClock::keep_real_time() {
  keep_real_time_ = true;
  real_start_.reset();
}

}  // namespace hanoi
