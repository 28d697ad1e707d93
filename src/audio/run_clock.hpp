// The run's own clock, in milliseconds from its first move, which only the
// waits between the moves advance. How a wait passes is what sets a live run
// apart: a live run sleeps through it.
#pragma once

#include <cstdint>

namespace hanoi {

class RunClock {
 public:
  // Milliseconds since the run began, as far as the waits have let them pass.
  [[nodiscard]] std::uint64_t now() const { return now_; }

  // Lets the run's time pass until it reads `until` (at once for a time that
  // has passed) and says whether the run goes on. False when a stop request
  // cut the wait short or was there already; it stays pending. The clock
  // reads `until` afterwards either way.
  [[nodiscard]] bool wait_until(std::uint64_t until);

  // Whether the run is to end before its next move: a stop request is pending.
  [[nodiscard]] bool must_end() const;

 private:
  std::uint64_t now_ = 0;
};

}  // namespace hanoi
