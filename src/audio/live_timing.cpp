/*
 * Ties a run's sleeps to the frame counter of the device it plays on. A grid of beats and a watch
 * for a stalled output are made together or not at all, and the methods that place tones or wait
 * at the start do nothing without the grid. For each tone, place gives the OnBeat that
 * start_on_beat corrects once the source plays, and the end frame from there is what
 * wait_until_mixed waits for. Those three read the counter through the watched reading, which
 * keeps the stall check fed.
 */
#include "audio/live_timing.hpp"

#include <algorithm>
#include <utility>

#include "audio/internal/context_record.hpp"
#include "waits.hpp"

namespace hanoi {

// wait_until_playing compares its count of waited milliseconds for equality, so a value between
// two looks would never be reported.
static_assert(LONG_START_WAIT.count() % START_LOOK_MS == 0, "the wait is said at a look");

bool StartWatch::plays(std::int64_t mixed) {
  // With an update of 1024, a move from 0 to 4096 is a buffer being filled and does not count,
  // while 4096 to 5120 does.
  const bool counts = !first_look_ && mixed != last_ && (last_ > 0 || mixed - last_ <= update_);
  first_look_ = false;
  last_ = mixed;
  return counts;
}

bool StillWatch::stopped(std::int64_t mixed, Time now) {
  // After a gap the old readings say nothing of the pace, so the watch must see the clock move
  // again before it can tell a stop.
  if (!last_ || now - last_->at > LONGEST_READING_GAP) {
    first_ = Reading{mixed, now};
    moved_.reset();
  } else if (mixed != last_->mixed) {
    moved_ = Reading{mixed, now};
  }
  last_ = Reading{mixed, now};
  if (!first_ || !moved_ || now - moved_->at < LONGEST_STILL_CLOCK) {
    return false;
  }
  // The pace is measured up to the last move and not up to now, so the standstill itself does not
  // count against it. At 48000 frames a second, 10000 ms of running need at least 240000 frames.
  const std::int64_t played = moved_->mixed - first_->mixed;
  const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(moved_->at - first_->at).count();
  return played * 2'000 >= ran * rate_;
}

LiveTiming::LiveTiming(AudioContext audio) : audio_(std::move(audio)) {
  const DeviceExtensions& device = audio_.record().extensions();
  if (device.get_integer64 != nullptr && device.frequency > 0 && device.refresh > 0) {
    grid_.emplace(device.frequency, mix_frames());
    still_watch_.emplace(device.frequency);
  }
}

std::int64_t LiveTiming::mix_frames() const {
  const DeviceExtensions& device = audio_.record().extensions();
  return update_frames(device.frequency, device.refresh);
}

std::int64_t LiveTiming::frames_mixed() const {
  const AudioContext::Record& record = audio_.record();
  ALCint64SOFT clock = 0;
  record.extensions().get_integer64(record.device(), ALC_DEVICE_CLOCK_SOFT, 1, &clock);
  return frames_of_clock(clock, record.extensions().frequency);
}

std::int64_t LiveTiming::frames_mixed_watched() {
  const std::int64_t mixed = frames_mixed();
  if (still_watch_ && still_watch_->stopped(mixed, std::chrono::steady_clock::now())) {
    // Stays set once it is set, even if the clock moves again later.
    stopped_playing_ = true;
  }
  return mixed;
}

void LiveTiming::wait_until_playing(const std::function<void(StartWait)>& report) const {
  if (!grid_) {
    return;
  }
  StartWatch watch(frames_mixed(), mix_frames());
  // Counts the sleeps asked for, not the time that really passed. Each look sleeps before it
  // reads, and a stop request ends the wait without a report.
  for (std::uint32_t waited = 0;; waited += START_LOOK_MS) {
    if (waited == LONG_START_WAIT.count()) {
      report(StartWait::Long);
    }
    if (waited >= LONGEST_START_WAIT.count()) {
      report(StartWait::GivenUp);
      return;
    }
    if (!sleep_unless_stopped(START_LOOK_MS) || watch.plays(frames_mixed())) {
      return;
    }
  }
}

std::optional<OnBeat> LiveTiming::place(std::size_t sample_count, std::int32_t sample_rate, LiveClock& clock,
                                        std::uint32_t period) {
  if (!grid_) {
    return std::nullopt;
  }
  const std::int32_t rate = audio_.record().extensions().frequency;
  const std::int64_t mix_start = frames_mixed_watched();
  const TonePlacement placed = grid_->place(mix_start, clock.now());
  grid_->move_on(period);
  if (placed.grid_fixed) {
    clock.keep_real_time();
  }
  const auto tone_frames = frames_at_rate(static_cast<std::int64_t>(sample_count), sample_rate, rate);
  // The same stretch of time in the tone's own samples: 480 frames at 48000 are 240 samples at
  // 24000.
  const auto silent_samples = static_cast<std::size_t>(frames_at_rate(placed.silence, rate, sample_rate));
  return OnBeat{placed.beat_ms, mix_start, placed.silence, tone_frames, silent_samples};
}

std::int64_t LiveTiming::start_on_beat(const OnBeat& on_beat,
                                       const std::function<void(std::int64_t frames)>& skip) {
  std::int64_t skipped = 0;
  for (;;) {
    const std::int64_t mixed = frames_mixed_watched();
    // With a mix start of 1000 and a silence of 300, a reading of 1256 skips 256 and the tone
    // still begins at 1300; a reading of 2024 skips 300 and the end counts from 2024. The skip is
    // given the total since the reading, not what was added since the last one.
    const std::int64_t late = std::min(mixed - on_beat.mix_start, on_beat.silence);
    if (late <= skipped) {
      return std::max(on_beat.mix_start + on_beat.silence, mixed) + on_beat.tone_frames;
    }
    skip(late);
    skipped = late;
  }
}

void LiveTiming::wait_until_mixed(LiveClock& clock, std::int64_t end) {
  const std::int32_t rate = audio_.record().extensions().frequency;
  std::int64_t mixed = frames_mixed_watched();
  // Fixed before the loop, so a clock that stands still cannot stretch it: 4800 frames left and
  // mixes of 960 at 48000 allow 140 ms.
  const std::uint32_t longest = milliseconds_of_frames(end - mixed + 2 * mix_frames(), rate);
  for (std::uint32_t waited = 0; mixed < end && waited < longest && !stopped_playing_;
       mixed = frames_mixed_watched()) {
    const std::uint32_t wait = milliseconds_of_frames(end - mixed, rate);
    if (!clock.wait_for(wait)) {
      return;
    }
    waited += wait;
  }
}

void LiveTiming::start_beat_afresh(LiveClock& clock) {
  if (grid_) {
    grid_->start_afresh();
    clock.keep_real_time();
  }
}

void LiveTiming::note_latency() {
  const AudioContext::Record& record = audio_.record();
  if (record.extensions().get_integer64 == nullptr) {
    return;
  }
  // A negative start value tells an answer from a query that left the variable untouched.
  ALCint64SOFT latency = -1;
  record.extensions().get_integer64(record.device(), ALC_DEVICE_LATENCY_SOFT, 1, &latency);
  if (latency >= 0) {
    const std::chrono::nanoseconds said(latency);
    longest_latency_ = std::max(longest_latency_.value_or(said), said);
  }
}

}  // namespace hanoi
