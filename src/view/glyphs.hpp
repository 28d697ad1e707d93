// The characters that a frame is drawn with, line and block characters or
// ASCII alone, and the widths of disc that each allows.
#pragma once

#include <cstddef>

namespace hanoi {

struct Glyphs {
  char32_t post;
  char32_t base;
  char32_t joint;  // where a post meets the base
  char32_t fill;
  char32_t right_half;  // the left end of a disc of an even width
  char32_t left_half;   // and its right end
  std::size_t smallest_disc;  // in cells
  std::size_t width_unit;     // the step between two disc widths, at the least
};

inline constexpr Glyphs UTF8_GLYPHS{U'│', U'─', U'┴', U'█', U'▐', U'▌', 2, 1};
// Without half blocks a disc centred on its post is an odd number of cells wide.
inline constexpr Glyphs ASCII_GLYPHS{U'|', U'-', U'+', U'#', U'#', U'#', 3, 2};

}  // namespace hanoi
