// The pace of a run: how long each move's tone lasts and the silence after it.
#pragma once

#include <cstdint>

namespace hanoi {

// Length of every move's tone, in milliseconds.
inline constexpr std::uint32_t TONE_MS = 125;

// The silence after a tone of `duration` milliseconds, in whole milliseconds,
// rounded down. A third of the tone: long enough to hear each move as a tone
// of its own, short enough that the moves still run on as one tune.
[[nodiscard]] constexpr std::uint32_t gap_after(std::uint32_t duration) { return duration / 3; }

// The gap after every move's tone: 41 ms, so a move comes every 166 ms.
inline constexpr std::uint32_t GAP_MS = gap_after(TONE_MS);

// Length of every move on the run's clock: its tone and the gap after it.
inline constexpr std::uint32_t MOVE_MS = TONE_MS + GAP_MS;

// The paces that a run may be given, in milliseconds a move: fast enough to
// hear a tower of twenty discs in hours, slow enough to follow one move a
// minute.
inline constexpr std::uint32_t FASTEST_MOVE_MS = 20;
inline constexpr std::uint32_t SLOWEST_MOVE_MS = 60'000;

// The pace of a run: every move takes `move_ms`, and its tone the share of it
// that TONE_MS has of MOVE_MS, so that at any pace the tone ends before the
// next one starts.
struct Pace {
  std::uint32_t move_ms = MOVE_MS;

  // The tone's part of the move on the run's clock, in whole milliseconds,
  // rounded down; the rest is its gap.
  [[nodiscard]] constexpr std::uint32_t tone_ms() const { return move_ms * TONE_MS / MOVE_MS; }

  // A step faster or slower, as the terminal view's keys take it: a move a
  // quarter shorter or longer, to the nearest millisecond, within the paces
  // that a run may be given.
  [[nodiscard]] constexpr Pace faster() const {
    const std::uint32_t shorter = (move_ms * 4 + 2) / 5;
    return {shorter > FASTEST_MOVE_MS ? shorter : FASTEST_MOVE_MS};
  }
  [[nodiscard]] constexpr Pace slower() const {
    const std::uint32_t longer = (move_ms * 5 + 2) / 4;
    return {longer < SLOWEST_MOVE_MS ? longer : SLOWEST_MOVE_MS};
  }

  friend bool operator==(const Pace&, const Pace&) = default;
};

static_assert(Pace{}.tone_ms() == TONE_MS && MOVE_MS - Pace{}.tone_ms() == GAP_MS, "the default pace is a tone of TONE_MS and a gap of GAP_MS");
static_assert(std::uint64_t{SLOWEST_MOVE_MS} * TONE_MS < UINT32_MAX, "a tone's share is worked out in 32 bits");

}  // namespace hanoi
