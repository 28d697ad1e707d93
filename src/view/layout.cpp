/*
 * Shares out a window's rows and columns among the pegs, their discs and the text. disc_scale says
 * how many disc sizes the columns allow, and shown_stacks picks no more discs than that unless the
 * pegs' top discs alone exceed it. The sizes are unsigned and subtracted unchecked, so callers
 * have to rule out tiny windows first.
 */
#include "view/layout.hpp"

#include <algorithm>

namespace hanoi {

namespace {

// The widest step from one disc size to the next, in cells: a short tower in
// a wide window has its discs that much apart, not spread over the window.
constexpr std::size_t WIDEST_STEP = 4;

}  // namespace

// Multiplying before dividing makes the columns meet without gaps: 40 cells split into widths of
// 13, 13 and 14.
PegColumn column_of(std::size_t peg_index, std::size_t columns) {
  const std::size_t left = peg_index * columns / PEGS;
  return {left, (peg_index + 1) * columns / PEGS - left};
}

DiscScale disc_scale(std::size_t columns, std::uint32_t disc_count, const Glyphs& glyphs) {
  const std::size_t narrowest = columns / PEGS;
  // Always odd, with at least a blank cell on either side: 13 cells allow a disc of 11.
  const std::size_t widest = 2 * ((narrowest - 1) / 2 - 1) + 1;
  const std::size_t sizes = (widest - glyphs.smallest_disc) / glyphs.width_unit + 1;
  const std::size_t drawn = std::min<std::size_t>(sizes, disc_count);
  std::size_t step = drawn > 1 ? (widest - glyphs.smallest_disc) / (drawn - 1) : glyphs.width_unit;
  // Rounded down to whole units, so that ASCII discs keep their odd widths: 4 discs between 3 and
  // 11 cells get a step of 8 / 3 = 2.
  step = std::clamp(step / glyphs.width_unit * glyphs.width_unit, glyphs.width_unit, WIDEST_STEP);
  return {glyphs.smallest_disc, step, sizes};
}

std::array<ShownStack, PEGS> shown_stacks(const PegState& pegs, std::size_t rows, std::size_t sizes) {
  std::array<ShownStack, PEGS> stacks;
  std::array<DiscsFromTop, PEGS> left{pegs.from_top(1), pegs.from_top(2), pegs.from_top(3)};
  std::array<std::size_t, PEGS> room{};
  std::size_t shown = 0;
  for (std::size_t p = 0; p < PEGS; ++p) {
    const std::uint32_t count = pegs.count_on(static_cast<Peg>(p + 1));
    // One row stays free above the discs, and a peg that overflows gives up another to the hidden
    // count: of 10 rows, 9 discs fill 9, but 12 show 8.
    room.at(p) = count <= rows - 1 ? count : rows - 2;
    if (!left.at(p).empty()) {
      stacks.at(p).discs.push_back(left.at(p).top());
      left.at(p).pop();
      ++shown;
    }
  }
  // Takes the smallest disc left on a peg with room, until the sizes or the pegs run out.
  while (shown < sizes) {
    std::size_t next = PEGS;
    for (std::size_t p = 0; p < PEGS; ++p) {
      const bool open = !left.at(p).empty() && stacks.at(p).discs.size() < room.at(p);
      if (open && (next == PEGS || left.at(p).top() < left.at(next).top())) {
        next = p;
      }
    }
    if (next == PEGS) {
      break;
    }
    stacks.at(next).discs.push_back(left.at(next).top());
    left.at(next).pop();
    ++shown;
  }
  for (std::size_t p = 0; p < PEGS; ++p) {
    stacks.at(p).hidden =
        pegs.count_on(static_cast<Peg>(p + 1)) - static_cast<std::uint32_t>(stacks.at(p).discs.size());
  }
  return stacks;
}

std::vector<std::uint32_t> shown_in_order(const std::array<ShownStack, PEGS>& stacks) {
  std::vector<std::uint32_t> discs;
  for (const ShownStack& stack : stacks) {
    discs.insert(discs.end(), stack.discs.begin(), stack.discs.end());
  }
  std::ranges::sort(discs);
  return discs;
}

std::size_t rows_beside_the_pegs(std::size_t window_rows, std::size_t text_lines) {
  const std::size_t gap = window_rows >= ROWS_FOR_A_GAP ? 1 : 0;
  return 2 + gap + text_lines;
}

Rows rows_for(std::size_t window_rows, std::size_t text_lines, std::uint32_t disc_count) {
  const std::size_t pegs = window_rows - rows_beside_the_pegs(window_rows, text_lines);
  // With 24 rows, 3 text lines and a gap, the pegs get rows 0 to 17, the base 18, the labels 19
  // and the text 21 to 23. The post stands one row above a full tower, where there is room.
  return {pegs, std::min<std::size_t>(pegs, std::size_t{disc_count} + 1), pegs, pegs + 1, window_rows - text_lines};
}

}  // namespace hanoi
