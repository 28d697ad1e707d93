// The run's own clock, in milliseconds from its first move, which only the
// waits between the moves advance. How a wait passes is all that sets one
// kind of run apart from another: a live run sleeps through it, a render
// renders its frames into a file.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

#include "run_outcome.hpp"

namespace hanoi {

class Render;  // audio/render.hpp

// A live run's waits: sleeps that a stop request cuts short.
struct LiveWaits {
  // Whether the waits keep to real time, and from the first wait on, the real
  // time at which the run's clock read 0.
  bool keep_real_time = false;
  std::optional<std::chrono::steady_clock::time_point> real_start;
};

class RunClock {
 public:
  // The clock of a live run.
  RunClock() = default;
  // The clock of a render into `render`, which must outlive it.
  explicit RunClock(Render& render) : waits_(&render) {}

  // Milliseconds since the run began, as far as the waits have let them pass.
  [[nodiscard]] std::uint64_t now() const { return now_; }

  // Lets the run's time pass until it reads `until` (at once for a time that
  // has passed) and says whether the run goes on. False when a stop request
  // cut the wait short or was there already (it stays pending), or when a
  // render could not be written. The clock reads `until` afterwards either
  // way.
  [[nodiscard]] bool wait_until(std::uint64_t until);

  // Lets `milliseconds` pass from now, as wait_until does, and in a live run
  // all of them in real time too: for a wait on something outside the run,
  // such as the device, which knows nothing of the run's clock.
  [[nodiscard]] bool wait_for(std::uint32_t milliseconds);

  // Has a live run's waits keep to real time from the next one on: each ends
  // when as much real time has passed since that one began as the run's
  // clock has since, so that the time a move takes between its waits does
  // not add up. Called again, it forgets how far real time had run ahead, as
  // after a hold-up. Until then each wait lasts just its own time. A
  // render's waits take no real time, and are left as they are.
  void keep_real_time();

  // Why the run is to end before its next move, if it is: Stopped where a
  // stop request is pending, or as the render says (Render::ended), such as
  // FileFailed where it could not be written.
  [[nodiscard]] std::optional<RunOutcome> must_end() const;

 private:
  // Passes the clock from `from` to now: renders those frames, or sleeps
  // `sleep` milliseconds of them.
  [[nodiscard]] bool pass(std::uint64_t from, std::uint64_t sleep);

  std::variant<LiveWaits, Render*> waits_;
  std::uint64_t now_ = 0;
};

}  // namespace hanoi
