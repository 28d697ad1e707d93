#include "audio/output.hpp"

namespace hanoi {

LineWriter RunOutput::move_lines(const LineWriter& move_line, const LineWriter& /*failure_line*/) {
  return move_line;
}

bool RunOutput::tell_tone_start(RunClock& clock, const Move& move, std::uint64_t start) {
  if (!listener_) {
    return true;
  }
  if (!clock.wait_until(start)) {
    return false;
  }
  listener_(move, std::chrono::milliseconds(clock.now()));
  return true;
}

}  // namespace hanoi
