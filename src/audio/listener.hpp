// The listener as the set-up places it, and where the tones stand around it:
// all at the origin, or each at the peg its disc lands on, the pegs laid out
// from left to right in the listener's own frame, as the terminal view draws
// them.
#pragma once

#include <array>

#include "tower_moves.hpp"

namespace hanoi {

// A point or a direction in OpenAL's coordinates, as its float vectors take it.
using Vector3 = std::array<float, 3>;

// The at-vector, along +z rather than OpenAL's default -z, then the up-vector.
using Orientation = std::array<float, 6>;

inline constexpr Vector3 LISTENER_POSITION{1.0F, 4.0F, 5.0F};
inline constexpr Vector3 LISTENER_VELOCITY{2.5F, 0.0F, 0.0F};
inline constexpr Orientation LISTENER_ORIENTATION{0.0F, 0.0F, 1.0F, 0.0F, 1.0F, 0.0F};

// How far peg 1 stands to the left of straight ahead and peg 3 to the right:
// clearly apart on speakers and in headphones, and well in front of the ears,
// where a stereo mix still tells left from right.
inline constexpr double PEG_ANGLE_DEGREES = 60.0;

// Where a tone that lands on `peg` stands for a listener at `position` with
// `orientation`: `distance` away in the plane of its at-vector and of at x up,
// which points to its right; peg 2 straight ahead, peg 1 PEG_ANGLE_DEGREES to
// the left, peg 3 as far to the right. Any other peg counts as the nearest of
// those.
[[nodiscard]] Vector3 peg_place(Peg peg, const Vector3& position, const Orientation& orientation, double distance);

// Where a tone that lands on `peg` stands for the program's listener: as far
// from it as the origin, where every tone stands without its peg, so that the
// distance, and with it the level, stays the same.
[[nodiscard]] Vector3 peg_place(Peg peg);

}  // namespace hanoi
