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

}  // namespace hanoi
