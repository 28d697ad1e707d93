#include "view/frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "pace.hpp"
#include "unit/view_model.hpp"

namespace hanoi {

void PrintTo(const WindowSize& window, std::ostream* out) { *out << window.columns << "x" << window.rows; }

namespace {

using std::chrono::milliseconds;
using testing::TowerModel;

constexpr std::uint64_t LAST = std::numeric_limits<std::uint64_t>::max();
constexpr milliseconds MOVE{MOVE_MS};

bool is_fill(char32_t glyph) { return glyph == U'█' || glyph == U'#'; }
bool is_half(char32_t glyph) { return glyph == U'▐' || glyph == U'▌'; }
bool is_post(char32_t glyph) { return glyph == U'│' || glyph == U'|'; }

// One peg as a reader of the frame sees it.
struct PegSeen {
  std::size_t post = 0;
  std::vector<double> widths;  // of its discs, from the top down, in cells
  std::uint64_t hidden = 0;    // as its line under the discs says
  std::size_t top_row = 0;     // of its top disc
};

// The base: the row that holds nothing but the base's line and the joints.
std::optional<std::size_t> base_row(const Frame& frame) {
  for (std::size_t row = 0; row < frame.size().rows; ++row) {
    const auto cells = frame.row(row);
    if (std::ranges::all_of(cells, [](const Cell& cell) {
          return cell.glyph == U'─' || cell.glyph == U'┴' || cell.glyph == U'-' || cell.glyph == U'+';
        })) {
      return row;
    }
  }
  return std::nullopt;
}

// The width of the disc across `post` in `row`, checking that it is centred.
double disc_width(const Frame& frame, std::size_t row, std::size_t post) {
  std::size_t left = post;
  while (left > 0 && is_fill(frame.at(left - 1, row).glyph)) {
    --left;
  }
  std::size_t right = post;
  while (right + 1 < frame.size().columns && is_fill(frame.at(right + 1, row).glyph)) {
    ++right;
  }
  double width = static_cast<double>(right - left + 1);
  const bool left_half = left > 0 && is_half(frame.at(left - 1, row).glyph);
  const bool right_half = right + 1 < frame.size().columns && is_half(frame.at(right + 1, row).glyph);
  EXPECT_EQ(post - left, right - post) << "a disc off its post in row " << row;
  EXPECT_EQ(left_half, right_half) << "a disc with half a cell on one side only, row " << row;
  return width + (left_half ? 1.0 : 0.0);
}

std::uint64_t number_in(const std::string& text) {
  std::uint64_t number = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
  }
  return number;
}

// What the frame shows of each peg: reading up from the base along each
// post, the line of hidden discs, disc rows, and then the bare post.
std::vector<PegSeen> read_pegs(const Frame& frame, std::size_t base) {
  std::vector<PegSeen> pegs;
  for (std::size_t column = 0; column < frame.size().columns; ++column) {
    if (frame.at(column, base).glyph == U'┴' || frame.at(column, base).glyph == U'+') {
      pegs.emplace_back().post = column;
    }
  }
  const std::size_t columns = frame.size().columns;
  for (std::size_t p = 0; p < pegs.size(); ++p) {
    PegSeen& peg = pegs[p];
    for (std::size_t row = base; row-- > 0;) {
      const char32_t glyph = frame.at(peg.post, row).glyph;
      if (is_fill(glyph)) {
        peg.widths.insert(peg.widths.begin(), disc_width(frame, row, peg.post));
        peg.top_row = row;
        continue;
      }
      if (is_post(glyph) || row + 1 != base) {
        break;
      }
      // The line of hidden discs, right above the base, within the peg's third.
      std::string line;
      for (std::size_t column = p * columns / 3; column < (p + 1) * columns / 3; ++column) {
        line += static_cast<char>(frame.at(column, row).glyph);
      }
      EXPECT_NE(line.find('+'), std::string::npos) << line;
      peg.hidden = number_in(line);
    }
  }
  return pegs;
}

// The text under the labels, its lines joined by spaces.
std::string text_below(const Frame& frame, std::size_t base) {
  std::string text;
  for (std::size_t row = base + 2; row < frame.size().rows; ++row) {
    std::string line = frame.text_of_row(row);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) {
      text += (text.empty() ? "" : " ") + line;
    }
  }
  return text;
}

std::string grouped(std::uint64_t number) {
  std::string digits = std::to_string(number);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

struct Case {
  std::uint32_t discs;
  std::vector<std::uint64_t> moves;  // after which the frames are checked
};

// Where the model comes from: the generator's moves one by one, or after
// move 2^m - 1 the rule of the top m discs.
TowerModel model_after(std::uint32_t discs, std::uint64_t moves) {
  if (moves > 2'000'000) {
    const auto top = static_cast<std::uint32_t>(std::bit_width(moves));
    EXPECT_EQ(moves, top == 64 ? LAST : (std::uint64_t{1} << top) - 1) << "no model for this move";
    return TowerModel::after_top_moved(discs, top);
  }
  return TowerModel::after(discs, moves);
}

void PrintTo(const Case& test_case, std::ostream* out) { *out << test_case.discs << " discs"; }

const std::vector<Case> CASES{
    {1, {0, 1}},
    {3, {0, 1, 2, 3, 4, 5, 6, 7}},
    {8, {0, 1, 5, 100, 127, 128, 255}},
    {20, {0, 5, 1'000, 524'287, 524'288, 1'048'575}},
    {32, {0, 5, 65'535, (std::uint64_t{1} << 31) - 1, (std::uint64_t{1} << 32) - 1}},
    {4294967295U, {0, 1, 5, 100'000, (std::uint64_t{1} << 40) - 1, (std::uint64_t{1} << 63) - 1, LAST}},
};
const std::vector<WindowSize> WINDOWS{{40, 12}, {80, 24}, {200, 60}};

class FrameTable : public ::testing::TestWithParam<std::tuple<Case, WindowSize>> {};

// The frame after each chosen move, in each style, read back as a user reads
// it: the pegs hold what the move generator says, every peg's top disc is
// shown and the rest counted, the discs grow strictly wider downwards and
// keep their order of size across the pegs, and the text says the move, the
// counter and the times.
TEST_P(FrameTable, ShowsThePegsTheMoveGeneratorMakes) {
  const auto& [test_case, window] = GetParam();
  for (const std::uint64_t moves : test_case.moves) {
    const PegState state(test_case.discs, moves);
    const TowerModel model = model_after(test_case.discs, moves);
    const RunTimes times{.gone = MOVE * static_cast<milliseconds::rep>(std::min<std::uint64_t>(moves, 1'000)),
                         .left = time_of_moves_left(state, MOVE)};
    for (const FrameStyle style : {FrameStyle{true, true}, FrameStyle{false, true}, FrameStyle{true, false},
                                   FrameStyle{false, false}}) {
      SCOPED_TRACE("after move " + std::to_string(moves) + (style.utf8 ? ", UTF-8" : ", ASCII") +
                   (style.colour ? ", colour" : ", no colour"));
      const Frame frame = draw_frame(state, times, window, style);
      ASSERT_EQ(frame.size(), window);
      const auto base = base_row(frame);
      ASSERT_TRUE(base);
      const auto pegs = read_pegs(frame, *base);
      ASSERT_EQ(pegs.size(), 3U);

      // The pegs hold the discs that the generator's moves put there.
      std::vector<std::pair<double, std::uint32_t>> width_of_disc;
      for (Peg peg = 1; peg <= 3; ++peg) {
        const PegSeen& seen = pegs[peg - 1U];
        const std::uint32_t count = model.count_on(peg);
        EXPECT_EQ(seen.widths.size() + seen.hidden, count) << "peg " << int{peg};
        EXPECT_EQ(seen.widths.empty(), count == 0) << "peg " << int{peg};
        if (!seen.widths.empty()) {
          EXPECT_TRUE(seen.top_row > 0 && is_post(frame.at(seen.post, seen.top_row - 1).glyph))
              << "no post above the discs of peg " << int{peg};
        }
        EXPECT_TRUE(std::ranges::is_sorted(seen.widths, std::less_equal<>())) << "peg " << int{peg};
        EXPECT_TRUE(std::ranges::adjacent_find(seen.widths) == seen.widths.end()) << "peg " << int{peg};
        const auto discs = model.top_discs(peg, seen.widths.size());
        for (std::size_t i = 0; i < discs.size(); ++i) {
          width_of_disc.emplace_back(seen.widths[i], discs[i]);
        }
      }
      // A smaller disc is narrower, on whichever peg; the smallest is 2 wide.
      std::ranges::sort(width_of_disc);
      for (std::size_t i = 1; i < width_of_disc.size(); ++i) {
        EXPECT_LT(width_of_disc[i - 1].second, width_of_disc[i].second) << "disc widths out of order";
      }
      if (!width_of_disc.empty()) {
        EXPECT_GE(width_of_disc.front().first, 2.0);
      }

      const std::string text = text_below(frame, *base);
      const std::string of = test_case.discs <= 64 ? grouped(number_of_moves(test_case.discs))
                                                    : "2^" + std::to_string(test_case.discs) + " - 1";
      EXPECT_NE(text.find("move " + grouped(moves) + " of " + of), std::string::npos) << text;
      EXPECT_NE(text.find(" gone, "), std::string::npos) << text;
      EXPECT_TRUE(text.ends_with(" left")) << text;
      if (const auto& last = state.last_move()) {
        MoveLineBuffer buffer;
        EXPECT_TRUE(text.starts_with(format_move_line(buffer, *last))) << text;
      }

      // ASCII alone without UTF-8; the last move in colour only with colour:
      // the moved disc, on top of the peg it landed on, and the posts, joints
      // and labels of the two pegs.
      const auto& last = state.last_move();
      const auto ink_expected = [&](std::size_t column, std::size_t row) {
        if (!style.colour || !last) {
          return Ink::Plain;
        }
        const Cell& cell = frame.at(column, row);
        const bool marked = is_post(cell.glyph) || row == *base || row == *base + 1;
        if (column == pegs[last->from - 1U].post && marked) {
          return Ink::FromPeg;
        }
        if (column == pegs[last->to - 1U].post && marked) {
          return Ink::ToPeg;
        }
        const std::size_t post = pegs[last->to - 1U].post;
        const auto in_disc = [&](std::size_t c) { return is_fill(frame.at(c, row).glyph) || is_half(frame.at(c, row).glyph); };
        bool on_disc = row == pegs[last->to - 1U].top_row && in_disc(column);
        for (std::size_t c = std::min(column, post); on_disc && c <= std::max(column, post); ++c) {
          on_disc = in_disc(c);
        }
        return on_disc ? Ink::MovedDisc : Ink::Plain;
      };
      for (std::size_t row = 0; row < window.rows; ++row) {
        for (std::size_t column = 0; column < window.columns; ++column) {
          const Cell& cell = frame.at(column, row);
          if (!style.utf8) {
            EXPECT_LT(static_cast<std::uint32_t>(cell.glyph), 0x80U) << column << ", " << row;
          }
          EXPECT_EQ(cell.ink, ink_expected(column, row)) << "cell " << column << ", " << row;
        }
      }
      // Nothing in the bottom right cell, which a writer must not write.
      EXPECT_EQ(frame.at(window.columns - 1U, window.rows - 1U).glyph, U' ');
      if (::testing::Test::HasFailure()) {
        for (std::size_t row = 0; row < window.rows; ++row) {
          ADD_FAILURE() << frame.text_of_row(row);
        }
        return;
      }
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<FrameTable::ParamType>& info) {
  const auto& [test_case, window] = info.param;
  return "Discs" + std::to_string(test_case.discs) + "In" + std::to_string(window.columns) + "x" +
         std::to_string(window.rows);
}

INSTANTIATE_TEST_SUITE_P(DiscsAndWindows, FrameTable,
                         ::testing::Combine(::testing::ValuesIn(CASES), ::testing::ValuesIn(WINDOWS)), case_name);

TEST(Frame, SaysTooSmallBelowFortyByTwelve) {
  const PegState state(20, 5);
  for (const WindowSize window : {WindowSize{39, 12}, WindowSize{40, 11}, WindowSize{20, 5}, WindowSize{9, 1}}) {
    const Frame frame = draw_frame(state, {}, window, {});
    std::string text;
    for (std::size_t row = 0; row < window.rows; ++row) {
      text += frame.text_of_row(row);
    }
    EXPECT_NE(text.find("too small"), std::string::npos) << window.columns << "x" << window.rows;
    EXPECT_EQ(text.find("│"), std::string::npos) << window.columns << "x" << window.rows;
  }
  EXPECT_EQ(draw_frame(state, {}, {0, 0}, {}).size(), (WindowSize{0, 0}));
  EXPECT_EQ(draw_frame(state, {}, {1, 1}, {}).text_of_row(0), "t");
}

// A window larger than the largest frame, up to the largest a terminal can
// say, is drawn in its top left part, as a window of that part's size.
TEST(Frame, DrawsAHugeWindowInItsTopLeftPart) {
  const PegState state(20, 5);
  for (const WindowSize window : {WindowSize{65535, 65535}, WindowSize{65535, 24}, WindowSize{80, 65535},
                                  WindowSize{30, 65535}, WindowSize{65535, 5}}) {
    const WindowSize part{std::min(window.columns, LARGEST_FRAME.columns), std::min(window.rows, LARGEST_FRAME.rows)};
    const Frame frame = draw_frame(state, {}, window, {});
    EXPECT_EQ(frame.size(), part) << window.columns << "x" << window.rows;
    EXPECT_TRUE(frame == draw_frame(state, {}, part, {})) << window.columns << "x" << window.rows;
  }
}

// A user's figures: the counter and the times as a clock shows them, whole
// years where the time is longer, and over the longest that can be said.
TEST(Frame, StatesTheCounterAndTheTimes) {
  struct Row {
    std::uint32_t discs;
    std::uint64_t moves;
    RunTimes times;
    std::string text;
  };
  const std::vector<Row> table{
      {4, 5, {milliseconds{3'100}, milliseconds{2'000}}, "move 5 of 15 0:03 gone, 0:02 left"},
      {20, 0, {milliseconds{0}, milliseconds{174'063'450}}, "move 0 of 1,048,575 0:00 gone, 48:21:03 left"},
      {40, 3, {milliseconds{59'000}, milliseconds{182'513'396'317'400}},
       "move 3 of 1,099,511,627,775 0:59 gone, 5,783 years left"},
      {64, LAST, {milliseconds{3'600'000}, milliseconds{0}},
       "move 18,446,744,073,709,551,615 of 18,446,744,073,709,551,615 1:00:00 gone, 0:00 left"},
      {65, 1, {milliseconds{31'557'600'000}, milliseconds::max()},
       "move 1 of 2^65 - 1 1 year gone, over 292,271,023 years left"},
  };
  for (const Row& row : table) {
    const Frame frame = draw_frame(PegState(row.discs, row.moves), row.times, {80, 24}, {});
    const std::string text = text_below(frame, *base_row(frame));
    EXPECT_TRUE(text.ends_with(row.text)) << text;
  }
}

TEST(Frame, StatesThePaceBesideTheCounterWhereItIsGiven) {
  const RunTimes times{.gone = milliseconds{3'100}, .left = milliseconds{2'000}, .pace = milliseconds{1'250}};
  const Frame frame = draw_frame(PegState(4, 5), times, {80, 24}, {});
  EXPECT_TRUE(text_below(frame, *base_row(frame)).ends_with("move 5 of 15, 1,250 ms a move 0:03 gone, 0:02 left"))
      << text_below(frame, *base_row(frame));
}

// The keys where there is room beside the pegs: every key in a tall window,
// a line of them in a shorter or a narrow one, and nothing where the pegs
// would be left too few rows.
TEST(Frame, ShowsTheKeysWhereThereIsRoom) {
  struct Row {
    const char* name;
    KeysShown keys;
    WindowSize window;
    std::string shown;  // the last line of text, or "" for no keys
  };
  const std::string full_hint = "space pause  + - pace  . step  ? keys  q quit";
  const std::vector<Row> table{
      {"AllInATallWindow", KeysShown::All, {80, 24}, "?      hide the keys"},
      {"AllFallBackToTheLine", KeysShown::All, {80, 14}, full_hint},
      {"TheLine", KeysShown::Hint, {80, 24}, full_hint},
      {"TheShortLineInANarrowWindow", KeysShown::Hint, {40, 12}, "? keys  q quit"},
      {"NoneWithoutRoom", KeysShown::Hint, {80, 10}, ""},
      {"NoneAsked", KeysShown::None, {80, 24}, ""},
  };
  for (const Row& row : table) {
    const Frame frame = draw_frame(PegState(6, 5), {}, row.window, {}, row.keys);
    const Frame without = draw_frame(PegState(6, 5), {}, row.window, {});
    const std::string text = text_below(frame, *base_row(frame));
    if (row.shown.empty()) {
      EXPECT_EQ(frame, without) << row.name;
    } else {
      EXPECT_TRUE(text.ends_with(row.shown)) << row.name << ": " << text;
      // The pegs keep their rows: a post above the tower's top disc at least.
      EXPECT_GE(*base_row(frame), 5U) << row.name;
    }
  }
}

TEST(Frame, TimeOfTheMovesLeftCountsToTheLastMovePlayed) {
  EXPECT_EQ(time_of_moves_left(PegState(4, 5), MOVE, 9), MOVE * 4);
  EXPECT_EQ(time_of_moves_left(PegState(4, 5), MOVE, 5), milliseconds{0});
  EXPECT_EQ(time_of_moves_left(PegState(4, 5), MOVE, 99), MOVE * 10);
  EXPECT_EQ(time_of_moves_left(PegState(70, 5), MOVE, 9), MOVE * 4);
}

TEST(Frame, TimeOfTheMovesLeftSaturatesWhereMillisecondsEnd) {
  EXPECT_EQ(time_of_moves_left(PegState(4, 5), MOVE), MOVE * 10);
  EXPECT_EQ(time_of_moves_left(PegState(4, 15), MOVE), milliseconds{0});
  // The largest tower whose moves all take a time that milliseconds hold.
  std::uint32_t largest = 1;
  while (number_of_moves(largest + 1) <= static_cast<std::uint64_t>(milliseconds::max() / MOVE)) {
    ++largest;
  }
  EXPECT_EQ(time_of_moves_left(PegState(largest, 0), MOVE),
            MOVE * static_cast<milliseconds::rep>(number_of_moves(largest)));
  EXPECT_EQ(time_of_moves_left(PegState(largest + 1, 0), MOVE), milliseconds::max());
  EXPECT_EQ(time_of_moves_left(PegState(65, LAST), MOVE), milliseconds::max());
}

}  // namespace
}  // namespace hanoi
