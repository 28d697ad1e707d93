#include "view/texts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace hanoi {
namespace {

using std::chrono::milliseconds;

constexpr std::int64_t YEAR_MS = 31'557'600'000;

// The UTF-32 text as bytes, for a readable failure: every text here is ASCII.
std::string narrowed(const std::u32string& text) {
  std::string bytes;
  for (const char32_t c : text) {
    bytes += static_cast<char>(c);
  }
  return bytes;
}

TEST(FrameTexts, GroupsTheDigitsInThrees) {
  const std::vector<std::pair<std::uint64_t, std::string>> table{
      {0, "0"},
      {999, "999"},
      {1'000, "1,000"},
      {123'456, "123,456"},
      {1'048'575, "1,048,575"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const auto& [number, text] : table) {
    EXPECT_EQ(narrowed(grouped(number)), text) << number;
  }
}

// As a clock shows it below a year; whole years from one on, "over" the
// longest, and a time below zero as none.
TEST(FrameTexts, StatesATimeAsAClockOrInYears) {
  const std::vector<std::pair<milliseconds, std::string>> table{
      {milliseconds{-5}, "0:00"},
      {milliseconds{0}, "0:00"},
      {milliseconds{59'999}, "0:59"},
      {milliseconds{3'600'000}, "1:00:00"},
      {milliseconds{YEAR_MS - 1}, "8765:59:59"},
      {milliseconds{YEAR_MS}, "1 year"},
      {milliseconds{2 * YEAR_MS - 1}, "1 year"},
      {milliseconds{2 * YEAR_MS}, "2 years"},
      {milliseconds{1'000 * YEAR_MS}, "1,000 years"},
      {milliseconds::max(), "over 292,271,023 years"},
  };
  for (const auto& [time, text] : table) {
    EXPECT_EQ(narrowed(time_text(time)), text) << time.count();
  }
}

// A count of moves in figures where the move generator states a number,
// its own words beyond.
TEST(FrameTexts, StatesTheMovesOfATower) {
  EXPECT_EQ(narrowed(moves_text(0)), "0");
  EXPECT_EQ(narrowed(moves_text(4)), "15");
  EXPECT_EQ(narrowed(moves_text(20)), "1,048,575");
  EXPECT_EQ(narrowed(moves_text(64)), "18,446,744,073,709,551,615");
  EXPECT_EQ(narrowed(moves_text(65)), "2^65 - 1");
}

// The first form that leaves a cell of the width to spare, and the count
// alone, ungrouped, where none does.
TEST(FrameTexts, SaysTheHiddenDiscsInTheFirstFormThatFits) {
  struct Row {
    std::uint32_t hidden;
    std::size_t width;
    std::string text;
  };
  const std::vector<Row> table{
      {3, 9, "+ 3 more"},    {3, 8, "+3 more"},   {3, 3, "+3"},
      {1'234, 13, "+ 1,234 more"}, {1'234, 12, "+1,234 more"}, {1'234, 7, "+1,234"}, {1'234, 6, "+1234"},
  };
  for (const Row& row : table) {
    EXPECT_EQ(narrowed(hidden_text(row.hidden, row.width)), row.text) << row.hidden << " in " << row.width;
  }
}

// Pieces kept whole, a space between two on a line, a line broken where the
// next piece would pass the width; a piece wider than the width has a line
// of its own.
TEST(FrameTexts, WrapsPiecesWithinTheWidth) {
  struct Row {
    std::vector<std::u32string> pieces;
    std::size_t width;
    std::vector<std::string> lines;
  };
  const std::vector<Row> table{
      {{U"move 5", U"of 15"}, 12, {"move 5 of 15"}},
      {{U"move 5", U"of 15"}, 11, {"move 5", "of 15"}},
      {{U"a", U"bb", U"ccc"}, 4, {"a bb", "ccc"}},
      {{U"wider than it", U"x"}, 5, {"wider than it", "x"}},
      {{}, 10, {""}},
  };
  for (const Row& row : table) {
    std::vector<std::u32string> lines{U"before"};
    wrap_into(lines, row.pieces, row.width);
    std::vector<std::string> seen;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      seen.push_back(narrowed(lines[i]));
    }
    EXPECT_EQ(lines.front(), U"before");
    EXPECT_EQ(seen, row.lines) << row.width;
  }
}

}  // namespace
}  // namespace hanoi
