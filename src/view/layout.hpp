// Where the parts of a frame go: each peg's third of the window, the widths
// its discs can have, which discs each peg shows, and the rows from the top.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/glyphs.hpp"
#include "view/peg_state.hpp"

namespace hanoi {

inline constexpr std::size_t PEGS = 3;
// A window this tall or taller has a blank row between the pegs and the text.
inline constexpr std::size_t ROWS_FOR_A_GAP = 16;

// A peg's third of the window.
struct PegColumn {
  std::size_t left;
  std::size_t width;
  [[nodiscard]] std::size_t post() const { return left + (width - 1) / 2; }
};

[[nodiscard]] PegColumn column_of(std::size_t peg_index, std::size_t columns);

// The widths the discs can have: each size a step wider than the one above.
struct DiscScale {
  std::size_t smallest;
  std::size_t step;
  std::size_t sizes;  // how many widths fit
  [[nodiscard]] std::size_t width(std::size_t rank) const { return smallest + rank * step; }
};

// The widest disc keeps a blank cell to the next third: its half beside the
// post is the post's room in the narrowest third, less one.
[[nodiscard]] DiscScale disc_scale(std::size_t columns, std::uint32_t disc_count, const Glyphs& glyphs);

// What one peg shows: its top discs, from the top down, and how many are
// hidden under them.
struct ShownStack {
  std::vector<std::uint32_t> discs;
  std::uint32_t hidden = 0;
};

// The discs that the frame shows, peg by peg: every peg's top disc, then the
// smallest of the others, as long as a peg has rows for them and there are
// widths enough for each shown disc to have one of its own. `rows` is the
// height of the pegs; the top row stays free for the post, and a peg that
// hides discs needs a row for the line that says so.
[[nodiscard]] std::array<ShownStack, PEGS> shown_stacks(const PegState& pegs, std::size_t rows, std::size_t sizes);

// The rank of each shown disc among all of them, smallest first, which gives
// it its width: so a disc is wider than every smaller one shown, on any peg.
[[nodiscard]] std::vector<std::uint32_t> shown_in_order(const std::array<ShownStack, PEGS>& stacks);

// Where the frame's rows go, from the top: the pegs, the base, the pegs'
// numbers, a gap in a tall window, and the text.
struct Rows {
  std::size_t pegs;
  std::size_t posts;  // how high the posts rise: a row above the tallest stack
  std::size_t base;
  std::size_t labels;
  std::size_t text;
};

[[nodiscard]] Rows rows_for(std::size_t window_rows, std::size_t text_lines, std::uint32_t disc_count);

// The rows of a window of `window_rows` that are not the pegs': the base,
// the pegs' numbers, a gap in a tall window, and `text_lines` of text.
[[nodiscard]] std::size_t rows_beside_the_pegs(std::size_t window_rows, std::size_t text_lines);

}  // namespace hanoi
