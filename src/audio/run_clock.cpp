#include "audio/run_clock.hpp"

#include "audio/render.hpp"
#include "stop.hpp"

namespace hanoi {

bool RunClock::wait_until(std::uint64_t until) {
  const std::uint64_t from = now_;
  now_ = until > from ? until : from;
  if (Render* const* render = std::get_if<Render*>(&waits_)) {
    return (*render)->pass(from, now_) && !stop_requested();
  }
  // A wait is at most a tone and its gap, which fit in 32 bits.
  return sleep_unless_stopped(static_cast<std::uint32_t>(now_ - from));
}

bool RunClock::must_end() const {
  if (Render* const* render = std::get_if<Render*>(&waits_)) {
    return (*render)->failure().has_value() || stop_requested();
  }
  return stop_requested();
}

}  // namespace hanoi
