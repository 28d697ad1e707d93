#include "audio/live_timing.hpp"

#include "audio/beat_grid.hpp"
#include "audio/internal/context_record.hpp"
#include "stop.hpp"

namespace hanoi {

static_assert(LONG_START_WAIT.count() % START_LOOK_MS == 0, "the wait is said at a look");

bool StartWatch::plays(std::int64_t mixed) {
  const bool counts = !first_look_ && mixed != last_ && (last_ > 0 || mixed - last_ <= update_);
  first_look_ = false;
  last_ = mixed;
  return counts;
}

void wait_until_output_plays(const AudioContext& output, const std::function<void(StartWait)>& report) {
  const AudioContext::Record& record = output.record();
  if (record.beat_grid() == nullptr) {
    return;
  }
  const DeviceExtensions& device = record.extensions();
  StartWatch watch(record.frames_mixed(), update_frames(device.frequency, device.refresh));
  for (std::uint32_t waited = 0;; waited += START_LOOK_MS) {
    if (waited == LONG_START_WAIT.count()) {
      report(StartWait::Long);
    }
    if (waited >= LONGEST_START_WAIT.count()) {
      report(StartWait::GivenUp);
      return;
    }
    if (!sleep_unless_stopped(START_LOOK_MS) || watch.plays(record.frames_mixed())) {
      return;
    }
  }
}

}  // namespace hanoi
