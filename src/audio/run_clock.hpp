// The run's own clock, in milliseconds from its first move, which only the
// waits between the moves advance. How a wait passes is the output's: a live
// run sleeps through it (LiveClock), a render mixes its frames into the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "pace.hpp"

namespace hanoi {

class RunClock {
 public:
  RunClock() = default;
  RunClock(const RunClock&) = delete;
  RunClock& operator=(const RunClock&) = delete;
  RunClock(RunClock&&) = delete;
  RunClock& operator=(RunClock&&) = delete;
  virtual ~RunClock() = default;

  // Milliseconds since the run began, as far as the waits have let them pass.
  [[nodiscard]] std::uint64_t now() const { return now_; }

  // Lets the run's time pass until it reads `until` (at once for a time that
  // has passed) and says whether the run goes on: false where the wait was
  // cut short or the run is to end, as the output that owns the clock says.
  // The clock reads `until` afterwards either way.
  [[nodiscard]] bool wait_until(std::uint64_t until);

 protected:
  // Lets the time from `from` to now() pass; false where the run is to end.
  [[nodiscard]] virtual bool pass(std::uint64_t from) = 0;

  // Moves the clock on by `milliseconds` without a wait of its own.
  void move_on(std::uint32_t milliseconds) { now_ += milliseconds; }

 private:
  std::uint64_t now_ = 0;
};

// A live run's clock: its waits are sleeps that a stop request cuts short.
class LiveClock final : public RunClock {
 public:
  // Lets `milliseconds` pass from now, as wait_until does, all of them in real
  // time too: for a wait on something outside the run, such as the device,
  // which knows nothing of the run's clock.
  [[nodiscard]] bool wait_for(std::uint32_t milliseconds);

  // Has the waits keep to real time from the next one on: each ends when as
  // much real time has passed since that one began as the run's clock has
  // since, so that the time a move takes between its waits does not add up.
  // Called again, it forgets how far real time had run ahead, as after a
  // hold-up. Until then each wait lasts just its own time.
  void keep_real_time();

 private:
  [[nodiscard]] bool pass(std::uint64_t from) override;

  // Whether the waits keep to real time, and from the first wait on, the real
  // time at which the run's clock read 0.
  bool keep_real_time_ = false;
  std::optional<std::chrono::steady_clock::time_point> real_start_;
};

// Lets `clock` pass the move of a tone that started at `start` at `pace`: the
// tone's share of the move, then what `sounded` does once the tone has
// sounded, then the rest of the move, both counted from the tone's start, so
// that nothing done in between puts off the move's end. False where a wait
// ends the run.
template <typename Sounded>
[[nodiscard]] bool pass_move(RunClock& clock, std::uint64_t start, Pace pace, Sounded sounded) {
  if (!clock.wait_until(start + pace.tone_ms())) {
    return false;
  }
  sounded();
  return clock.wait_until(start + pace.move_ms);
}

}  // namespace hanoi
