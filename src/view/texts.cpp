/*
 * Turns counts, durations and lists of pieces into UTF-32 text for the view, where one element is
 * counted as one column. Numbers go through grouped() for their commas, ready-made ASCII text
 * through widened(). Nothing here keeps state.
 */
#include "view/texts.hpp"

#include <algorithm>
#include <initializer_list>

#include "tower_moves.hpp"
#include "words.hpp"

namespace hanoi {

namespace {

using std::chrono::milliseconds;

constexpr std::uint64_t YEAR_MS = 31'557'600'000;  // of 365.25 days

}  // namespace

std::u32string widened(std::string_view text) { return {text.begin(), text.end()}; }

std::u32string grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::u32string text;
  // A comma goes wherever a multiple of three digits remains: 1234567 gets one at i = 1 and i = 4.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) {
      text += U',';
    }
    text += static_cast<char32_t>(digits[i]);
  }
  return text;
}

std::u32string time_text(milliseconds time) {
  // A negative time counts as zero, since the cast would make it huge.
  const auto ms = static_cast<std::uint64_t>(std::max(time.count(), milliseconds::rep{0}));
  if (ms < YEAR_MS) {
    return widened(clock_time(ms));
  }
  const std::u32string years = grouped(ms / YEAR_MS) + (ms < 2 * YEAR_MS ? U" year" : U" years");
  return time == milliseconds::max() ? U"over " + years : years;
}

std::u32string moves_text(std::uint32_t disc_count) {
  const std::string text = number_of_moves_text(disc_count);
  if (std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return grouped(number_of_moves(disc_count));
  }
  return widened(text);
}

void wrap_into(std::vector<std::u32string>& lines, const std::vector<std::u32string>& pieces, std::size_t width) {
  std::u32string line;
  for (const std::u32string& piece : pieces) {
    // The 1 is the joining space: at width 7, "abc" and "def" share a line. A piece wider than
    // `width` is not split.
    if (!line.empty() && line.size() + 1 + piece.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? U"" : U" ") + piece;
  }
  lines.push_back(line);
}

std::u32string hidden_text(std::uint32_t hidden, std::size_t width) {
  const std::u32string count = grouped(hidden);
  for (std::u32string text : {U"+ " + count + U" more", U"+" + count + U" more", U"+" + count}) {
    // Strictly less, so a column stays free: 1234 at width 7 gives "+1,234".
    if (text.size() < width) {
      return text;
    }
  }
  return U"+" + widened(std::to_string(hidden));
}

}  // namespace hanoi
