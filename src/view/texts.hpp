// The texts of a frame, a character a cell: numbers with their digits
// grouped, times, the count of a tower's moves, the discs a peg hides, and
// lines wrapped to a width.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hanoi {

// `text`, one character a cell, ASCII as it is.
[[nodiscard]] std::u32string widened(std::string_view text);

// A number with its digits in groups of three: 4,294,967,295.
[[nodiscard]] std::u32string grouped(std::uint64_t number);

// A time as a clock shows it, or in whole years from a year on; the
// longest, milliseconds::max(), as over the years it holds.
[[nodiscard]] std::u32string time_text(std::chrono::milliseconds time);

// The moves of a tower of `disc_count` discs as the move generator states them, their digits in
// groups where they are a number.
[[nodiscard]] std::u32string moves_text(std::uint32_t disc_count);

// Appends to `lines` lines of `pieces`, each piece kept whole, joined by
// spaces where the line stays within `width` and broken between them where
// it would not.
void wrap_into(std::vector<std::u32string>& lines, const std::vector<std::u32string>& pieces, std::size_t width);

// The line under a peg's shown discs that says how many more are below them,
// in the first form that fits the peg's third with a cell to spare.
[[nodiscard]] std::u32string hidden_text(std::uint32_t hidden, std::size_t width);

}  // namespace hanoi
