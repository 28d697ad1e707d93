#include "view/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/glyphs.hpp"
#include "view/peg_state.hpp"

namespace hanoi {
namespace {

const std::vector<std::size_t> COLUMNS{40, 41, 42, 80, 121, 1'000};

// The thirds cover the window, one after the other, none wider than another
// by more than a cell.
TEST(FrameLayout, ThePegsShareTheWindowInThirds) {
  for (const std::size_t columns : COLUMNS) {
    std::size_t next = 0;
    for (std::size_t p = 0; p < PEGS; ++p) {
      const PegColumn column = column_of(p, columns);
      EXPECT_EQ(column.left, next) << columns;
      EXPECT_LE(column.width - columns / PEGS, 1U) << columns;
      EXPECT_LT(column.post() - column.left, column.width) << columns;
      next = column.left + column.width;
    }
    EXPECT_EQ(next, columns);
  }
}

// Every width of the scale is a disc of the glyphs' own: the smallest first,
// steps of their unit up to the widest step, and the widest that fits with
// a blank cell to the next third.
TEST(FrameLayout, TheDiscsFitTheirThirdWithACellToSpare) {
  for (const Glyphs* glyphs : {&UTF8_GLYPHS, &ASCII_GLYPHS}) {
    for (const std::size_t columns : COLUMNS) {
      for (const std::uint32_t discs : {1U, 3U, 8U, 20U, 64U}) {
        const DiscScale scale = disc_scale(columns, discs, *glyphs);
        EXPECT_EQ(scale.smallest, glyphs->smallest_disc);
        EXPECT_EQ(scale.step % glyphs->width_unit, 0U);
        EXPECT_GE(scale.step, glyphs->width_unit);
        EXPECT_LE(scale.step, 4U);
        const std::size_t widest = scale.width(std::min<std::size_t>(scale.sizes, discs) - 1);
        EXPECT_LE(widest / 2 + 1, (columns / PEGS - 1) / 2) << columns << " columns, " << discs << " discs";
      }
    }
  }
}

// From the top: the pegs, the base right under them, the labels, a blank row
// in a tall window, and the text lines to the bottom; the posts a row above
// the tower where there is room.
TEST(FrameLayout, TheRowsFillTheWindowFromTheTop) {
  struct Row {
    std::size_t window_rows;
    std::size_t text_lines;
    std::uint32_t discs;
  };
  for (const Row& row : {Row{12, 3, 5}, Row{15, 3, 20}, Row{16, 3, 5}, Row{24, 9, 3}, Row{400, 3, 64}}) {
    const Rows rows = rows_for(row.window_rows, row.text_lines, row.discs);
    const std::size_t gap = row.window_rows >= ROWS_FOR_A_GAP ? 1 : 0;
    EXPECT_EQ(rows.base, rows.pegs);
    EXPECT_EQ(rows.labels, rows.base + 1);
    EXPECT_EQ(rows.text, rows.labels + 1 + gap);
    EXPECT_EQ(rows.text + row.text_lines, row.window_rows) << row.window_rows;
    EXPECT_EQ(rows.posts, std::min<std::size_t>(rows.pegs, row.discs + 1U)) << row.window_rows;
  }
}

// Every peg that holds discs shows its top disc; the discs shown and hidden
// add up to the peg's, and the ranks run smallest first.
TEST(FrameLayout, EveryPegShowsItsTopDisc) {
  for (const std::uint64_t moves : {0U, 1U, 5U, 100U, 1'000U}) {
    const PegState pegs(20, moves);
    for (const std::size_t rows : {4U, 9U, 30U}) {
      for (const std::size_t sizes : {3U, 12U, 40U}) {
        const auto stacks = shown_stacks(pegs, rows, sizes);
        for (std::size_t p = 0; p < PEGS; ++p) {
          const auto peg = static_cast<Peg>(p + 1);
          const auto& stack = stacks.at(p);
          EXPECT_EQ(stack.discs.size() + stack.hidden, pegs.count_on(peg));
          if (pegs.count_on(peg) != 0) {
            ASSERT_FALSE(stack.discs.empty());
            EXPECT_EQ(stack.discs.front(), pegs.from_top(peg).top());
          }
        }
        const auto in_order = shown_in_order(stacks);
        EXPECT_TRUE(std::ranges::is_sorted(in_order));
      }
    }
  }
}

}  // namespace
}  // namespace hanoi
