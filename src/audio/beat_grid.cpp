#include "audio/beat_grid.hpp"

namespace hanoi {

namespace {

constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
constexpr std::int64_t MILLISECONDS_PER_SECOND = 1'000;

// How far ahead of its mix a steady output puts a tone's beat at most: the
// mix of the grid's margin and one of the device's own unevenness, and one
// more to spare.
constexpr std::int64_t FARTHEST_BEAT_IN_MIXES = 3;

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

TonePlacement BeatGrid::place(std::int64_t mix_start) {
  const std::optional<std::int64_t> beat = next_beat();
  if (!beat || *beat - mix_start > FARTHEST_BEAT_IN_MIXES * update_) {
    return fix_from(mix_start + update_, update_);
  }
  if (*beat < mix_start) {
    return fix_from(mix_start + update_, 0);
  }
  return {*beat - mix_start, false};
}

std::optional<std::int64_t> BeatGrid::next_beat() const {
  if (!origin_) {
    return std::nullopt;
  }
  const auto since = static_cast<std::int64_t>(since_origin_ms_);
  return *origin_ + (since * rate_ + MILLISECONDS_PER_SECOND / 2) / MILLISECONDS_PER_SECOND;
}

TonePlacement BeatGrid::fix_from(std::int64_t beat, std::int64_t silence) {
  origin_ = beat;
  since_origin_ms_ = 0;
  return {silence, true};
}

}  // namespace hanoi
