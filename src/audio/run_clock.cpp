#include "audio/run_clock.hpp"

#include <algorithm>

#include "audio/render.hpp"
#include "stop.hpp"
#include "waits.hpp"

namespace hanoi {

bool RunClock::wait_until(std::uint64_t until) {
  const std::uint64_t from = now_;
  now_ = until > from ? until : from;
  std::uint64_t wait = now_ - from;
  auto* live = std::get_if<LiveWaits>(&waits_);
  if (live != nullptr && live->keep_real_time) {
    if (!live->real_start) {
      live->real_start = std::chrono::steady_clock::now() - std::chrono::milliseconds(static_cast<std::int64_t>(from));
    }
    // Whole milliseconds that real time is past the clock: a wait that ends
    // that much sooner ends on time. What is left of a millisecond is caught
    // up by a later one.
    const auto ahead = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() -
        (*live->real_start + std::chrono::milliseconds(static_cast<std::int64_t>(from))));
    if (ahead.count() > 0) {
      wait -= std::min(wait, static_cast<std::uint64_t>(ahead.count()));
    }
  }
  return pass(from, wait);
}

bool RunClock::wait_for(std::uint32_t milliseconds) {
  const std::uint64_t from = now_;
  now_ += milliseconds;
  return pass(from, milliseconds);
}

bool RunClock::pass(std::uint64_t from, std::uint64_t sleep) {
  if (Render* const* render = std::get_if<Render*>(&waits_)) {
    return (*render)->pass(from, now_) && !stop_requested();
  }
  // A wait is at most a tone and its gap, which fit in 32 bits.
  return sleep_unless_stopped(static_cast<std::uint32_t>(sleep));
}

void RunClock::keep_real_time() {
  if (auto* live = std::get_if<LiveWaits>(&waits_)) {
    live->keep_real_time = true;
    live->real_start.reset();
  }
}

std::optional<RunOutcome> RunClock::must_end() const {
  if (Render* const* render = std::get_if<Render*>(&waits_); render != nullptr && (*render)->ended()) {
    return (*render)->ended();
  }
  if (stop_requested()) {
    return RunOutcome::Stopped;
  }
  return std::nullopt;
}

}  // namespace hanoi
