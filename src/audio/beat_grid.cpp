#include "audio/beat_grid.hpp"

#include <algorithm>

namespace hanoi {

namespace {

constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
constexpr std::int64_t MILLISECONDS_PER_SECOND = 1'000;

// How far the first tone's beat lies ahead of its mix, in mixes. One mix keeps
// the beats ahead of the clock, which stands anywhere within a mix of where
// it stood at the first move, and keeps a tone's end mixed by the end of its
// gap of 41 ms, so that the next move comes on time.
constexpr std::int64_t MARGIN_IN_MIXES = 1;

// How far a steady output puts a tone's beat from its mix at most, in mixes,
// either way: the margin, a mix of the device's own unevenness (a sound
// server may ask for two mixes at once), and one more to spare.
constexpr std::int64_t FARTHEST_BEAT_IN_MIXES = MARGIN_IN_MIXES + 2;

}  // namespace

std::int64_t frames_of_clock(std::int64_t nanoseconds, std::int32_t rate) {
  // In whole seconds and the rest, so that a clock of days does not overflow.
  const std::int64_t seconds = nanoseconds / NANOSECONDS_PER_SECOND;
  const std::int64_t rest = nanoseconds % NANOSECONDS_PER_SECOND;
  return seconds * rate + (rest * rate + NANOSECONDS_PER_SECOND - 1) / NANOSECONDS_PER_SECOND;
}

std::uint32_t milliseconds_of_frames(std::int64_t frames, std::int32_t rate) {
  return static_cast<std::uint32_t>((frames * MILLISECONDS_PER_SECOND + rate - 1) / rate);
}

std::int64_t frames_at_rate(std::int64_t frames, std::int32_t from_rate, std::int32_t to_rate) {
  return (frames * to_rate + from_rate / 2) / from_rate;
}

std::int64_t update_frames(std::int32_t rate, std::int32_t refresh) { return (rate + refresh - 1) / refresh; }

TonePlacement BeatGrid::place(std::int64_t mix_start, std::uint64_t now_ms) {
  const std::int64_t margin = MARGIN_IN_MIXES * update_;
  if (!origin_) {
    return fix_from(mix_start, now_ms, margin);
  }
  const std::int64_t beat = next_beat_frame(*origin_);
  const std::uint64_t beat_ms = origin_->run_ms + since_origin_ms_;
  if (beat - mix_start > FARTHEST_BEAT_IN_MIXES * update_) {
    return fix_from(mix_start, now_ms, margin);
  }
  if (mix_start - beat > FARTHEST_BEAT_IN_MIXES * update_) {
    return fix_from(mix_start, now_ms, 0);
  }
  return {std::max<std::int64_t>(beat - mix_start, 0), beat_ms, false};
}

std::int64_t BeatGrid::next_beat_frame(const Origin& origin) const {
  const auto since = static_cast<std::int64_t>(since_origin_ms_);
  return origin.frame + (since * rate_ + MILLISECONDS_PER_SECOND / 2) / MILLISECONDS_PER_SECOND;
}

// The tone's beat is the margin after its own mix, whatever silence it gets.
TonePlacement BeatGrid::fix_from(std::int64_t mix_start, std::uint64_t now_ms, std::int64_t silence) {
  origin_ = Origin{mix_start + MARGIN_IN_MIXES * update_, now_ms};
  since_origin_ms_ = 0;
  return {silence, now_ms, true};
}

}  // namespace hanoi
