#include "view/frame.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "words.hpp"

namespace hanoi {

namespace {

using std::chrono::milliseconds;

constexpr std::uint64_t YEAR_MS = 31'557'600'000;  // of 365.25 days
constexpr std::size_t PEGS = 3;
// The widest step from one disc size to the next, in cells: a short tower in
// a wide window has its discs that much apart, not spread over the window.
constexpr std::size_t WIDEST_STEP = 4;
// A window this tall or taller has a blank row between the pegs and the text.
constexpr std::size_t ROWS_FOR_A_GAP = 16;
// The rows that the keys leave the pegs at the least: a post above a few discs.
constexpr std::size_t FEWEST_PEG_ROWS_BESIDE_KEYS = 5;

// The keys of the view, in a line, the first that fits, and each with what
// it does.
constexpr std::array<std::u32string_view, 2> KEYS_HINTS{U"space pause  + - pace  . step  ? keys  q quit",
                                                        U"? keys  q quit"};
constexpr std::array<std::u32string_view, 6> KEYS{
    U"space  pause, or go on",  U"+ ]    a faster pace", U"- [    a slower pace",
    U".      one move, paused", U"q      quit",          U"?      hide the keys",
};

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

constexpr Glyphs UTF8_GLYPHS{U'│', U'─', U'┴', U'█', U'▐', U'▌', 2, 1};
// Without half blocks a disc centred on its post is an odd number of cells wide.
constexpr Glyphs ASCII_GLYPHS{U'|', U'-', U'+', U'#', U'#', U'#', 3, 2};

std::u32string widened(std::string_view text) { return {text.begin(), text.end()}; }

// A number with its digits in groups of three: 4,294,967,295.
std::u32string grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::u32string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) {
      text += U',';
    }
    text += static_cast<char32_t>(digits[i]);
  }
  return text;
}

// A time as a clock shows it, or in whole years from a year on.
std::u32string time_text(milliseconds time) {
  const auto ms = static_cast<std::uint64_t>(std::max(time.count(), milliseconds::rep{0}));
  if (ms < YEAR_MS) {
    return widened(clock_time(ms));
  }
  const std::u32string years = grouped(ms / YEAR_MS) + (ms < 2 * YEAR_MS ? U" year" : U" years");
  return time == milliseconds::max() ? U"over " + years : years;
}

// The moves of the run as the move generator states them, their digits in
// groups where they are a number.
std::u32string moves_text(std::uint32_t disc_count) {
  const std::string text = number_of_moves_text(disc_count);
  if (std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return grouped(number_of_moves(disc_count));
  }
  return widened(text);
}

// Lines of `pieces`, each piece kept whole, joined by spaces where the line
// stays within `width` and broken between them where it would not.
void wrap_into(std::vector<std::u32string>& lines, const std::vector<std::u32string>& pieces, std::size_t width) {
  std::u32string line;
  for (const std::u32string& piece : pieces) {
    if (!line.empty() && line.size() + 1 + piece.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? U"" : U" ") + piece;
  }
  lines.push_back(line);
}

// Writes `text` from `column` on, as much of it as the row holds.
void put_text(Frame& frame, std::size_t row, std::size_t column, std::u32string_view text, Ink ink = Ink::Plain) {
  for (const char32_t glyph : text) {
    if (column >= frame.size().columns) {
      return;
    }
    frame.at(column++, row) = {glyph, ink};
  }
}

void put_centred(Frame& frame, std::size_t row, std::u32string_view text) {
  const std::size_t columns = frame.size().columns;
  put_text(frame, row, text.size() < columns ? (columns - text.size()) / 2 : 0, text);
}

Frame too_small(WindowSize window) {
  Frame frame(window);
  if (window.rows != 0) {
    put_centred(frame, window.rows / 2U, U"too small");
  }
  return frame;
}

// A peg's third of the window.
struct PegColumn {
  std::size_t left;
  std::size_t width;
  [[nodiscard]] std::size_t post() const { return left + (width - 1) / 2; }
};

PegColumn column_of(std::size_t peg_index, std::size_t columns) {
  const std::size_t left = peg_index * columns / PEGS;
  return {left, (peg_index + 1) * columns / PEGS - left};
}

// The widths the discs can have: each size a step wider than the one above.
struct DiscScale {
  std::size_t smallest;
  std::size_t step;
  std::size_t sizes;  // how many widths fit
  [[nodiscard]] std::size_t width(std::size_t rank) const { return smallest + rank * step; }
};

// The widest disc keeps a blank cell to the next third: its half beside the
// post is the post's room in the narrowest third, less one.
DiscScale disc_scale(std::size_t columns, std::uint32_t disc_count, const Glyphs& glyphs) {
  const std::size_t narrowest = columns / PEGS;
  const std::size_t widest = 2 * ((narrowest - 1) / 2 - 1) + 1;
  const std::size_t sizes = (widest - glyphs.smallest_disc) / glyphs.width_unit + 1;
  const std::size_t drawn = std::min<std::size_t>(sizes, disc_count);
  std::size_t step = drawn > 1 ? (widest - glyphs.smallest_disc) / (drawn - 1) : glyphs.width_unit;
  step = std::clamp(step / glyphs.width_unit * glyphs.width_unit, glyphs.width_unit, WIDEST_STEP);
  return {glyphs.smallest_disc, step, sizes};
}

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
std::array<ShownStack, PEGS> shown_stacks(const PegState& pegs, std::size_t rows, std::size_t sizes) {
  std::array<ShownStack, PEGS> stacks;
  std::array<DiscsFromTop, PEGS> left{pegs.from_top(1), pegs.from_top(2), pegs.from_top(3)};
  std::array<std::size_t, PEGS> room{};
  std::size_t shown = 0;
  for (std::size_t p = 0; p < PEGS; ++p) {
    const std::uint32_t count = pegs.count_on(static_cast<Peg>(p + 1));
    room.at(p) = count <= rows - 1 ? count : rows - 2;
    if (!left.at(p).empty()) {
      stacks.at(p).discs.push_back(left.at(p).top());
      left.at(p).pop();
      ++shown;
    }
  }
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

// The rank of each shown disc among all of them, smallest first, which gives
// it its width: so a disc is wider than every smaller one shown, on any peg.
std::vector<std::uint32_t> shown_in_order(const std::array<ShownStack, PEGS>& stacks) {
  std::vector<std::uint32_t> discs;
  for (const ShownStack& stack : stacks) {
    discs.insert(discs.end(), stack.discs.begin(), stack.discs.end());
  }
  std::ranges::sort(discs);
  return discs;
}

void put_disc(Frame& frame, std::size_t row, std::size_t post, std::size_t width, Ink ink, const Glyphs& glyphs) {
  const std::size_t half = width / 2;
  if (width % 2 == 1) {
    for (std::size_t column = post - half; column <= post + half; ++column) {
      frame.at(column, row) = {glyphs.fill, ink};
    }
    return;
  }
  frame.at(post - half, row) = {glyphs.right_half, ink};
  for (std::size_t column = post - half + 1; column < post + half; ++column) {
    frame.at(column, row) = {glyphs.fill, ink};
  }
  frame.at(post + half, row) = {glyphs.left_half, ink};
}

// The line under a peg's shown discs that says how many more are below them,
// in the first form that fits the peg's third with a cell to spare.
std::u32string hidden_text(std::uint32_t hidden, std::size_t width) {
  const std::u32string count = grouped(hidden);
  for (std::u32string text : {U"+ " + count + U" more", U"+" + count + U" more", U"+" + count}) {
    if (text.size() < width) {
      return text;
    }
  }
  return U"+" + widened(std::to_string(hidden));
}

// Where the frame's rows go, from the top: the pegs, the base, the pegs'
// numbers, a gap in a tall window, and the text.
struct Rows {
  std::size_t pegs;
  std::size_t posts;  // how high the posts rise: a row above the tallest stack
  std::size_t base;
  std::size_t labels;
  std::size_t text;
};

Rows rows_for(std::size_t window_rows, std::size_t text_lines, std::uint32_t disc_count) {
  const std::size_t gap = window_rows >= ROWS_FOR_A_GAP ? 1 : 0;
  const std::size_t pegs = window_rows - text_lines - 2 - gap;
  return {pegs, std::min<std::size_t>(pegs, std::size_t{disc_count} + 1), pegs, pegs + 1, pegs + 2 + gap};
}

Ink ink_of_peg(Peg peg, const std::optional<Move>& last, bool colour) {
  if (!colour || !last) {
    return Ink::Plain;
  }
  if (peg == last->from) {
    return Ink::FromPeg;
  }
  return peg == last->to ? Ink::ToPeg : Ink::Plain;
}

// What every peg of a frame is drawn with.
struct Drawing {
  Frame* frame;
  const PegState* pegs;
  const Glyphs* glyphs;
  bool colour;
  Rows rows;
};

void draw_peg(const Drawing& drawing, std::size_t p, const ShownStack& stack,
              const std::vector<std::uint32_t>& in_order, const DiscScale& scale) {
  Frame& frame = *drawing.frame;
  const Glyphs& glyphs = *drawing.glyphs;
  const PegColumn column = column_of(p, frame.size().columns);
  const std::optional<Move>& last = drawing.pegs->last_move();
  const Ink peg_ink = ink_of_peg(static_cast<Peg>(p + 1), last, drawing.colour);
  for (std::size_t row = drawing.rows.pegs - drawing.rows.posts; row < drawing.rows.pegs; ++row) {
    frame.at(column.post(), row) = {glyphs.post, peg_ink};
  }
  frame.at(column.post(), drawing.rows.base) = {glyphs.joint, peg_ink};
  frame.at(column.post(), drawing.rows.labels) = {static_cast<char32_t>(U'1' + p), peg_ink};

  std::size_t bottom = drawing.rows.pegs - 1;
  if (stack.hidden != 0) {
    const std::u32string text = hidden_text(stack.hidden, column.width);
    const std::size_t start = std::clamp(column.post() - std::min(column.post(), text.size() / 2), column.left,
                                         column.left + column.width - text.size());
    put_text(frame, bottom--, start, text);
  }
  for (std::size_t i = stack.discs.size(); i-- > 0;) {
    const std::uint32_t disc = stack.discs[i];
    const auto rank = static_cast<std::size_t>(std::ranges::lower_bound(in_order, disc) - in_order.begin());
    const bool moved = drawing.colour && last && last->disc == disc;
    put_disc(frame, bottom - (stack.discs.size() - 1 - i), column.post(), scale.width(rank),
             moved ? Ink::MovedDisc : Ink::Plain, glyphs);
  }
}

std::vector<std::u32string> text_lines(const PegState& pegs, const RunTimes& times, std::size_t width) {
  std::vector<std::u32string> lines;
  MoveLineBuffer buffer;
  const std::optional<Move>& last = pegs.last_move();
  lines.push_back(last ? widened(format_move_line(buffer, *last)) : U"");
  std::vector<std::u32string> counter{U"move " + grouped(pegs.moves_made()), U"of " + moves_text(pegs.disc_count())};
  if (times.pace) {
    counter.back() += U",";
    counter.push_back(grouped(static_cast<std::uint64_t>(times.pace->count())) + U" ms a move");
  }
  wrap_into(lines, counter, width);
  if (times.paused) {
    wrap_into(lines, {time_text(times.gone) + U" gone,", time_text(times.left) + U" left,", U"paused"}, width);
  } else {
    wrap_into(lines, {time_text(times.gone) + U" gone,", time_text(times.left) + U" left"}, width);
  }
  return lines;
}

// The lines that say the keys, as many as `keys` asks and `room` holds in
// lines of `width`.
std::vector<std::u32string> keys_lines(KeysShown keys, std::size_t room, std::size_t width) {
  std::vector<std::u32string> lines;
  if (keys == KeysShown::All && room >= KEYS.size()) {
    // Padded alike, so that their centred lines begin in one column.
    const std::size_t widest = std::ranges::max(KEYS, {}, &std::u32string_view::size).size();
    for (const std::u32string_view key : KEYS) {
      lines.emplace_back(key);
      lines.back().resize(widest, U' ');
    }
    return lines;
  }
  if (keys == KeysShown::None || room == 0) {
    return lines;
  }
  for (const std::u32string_view hint : KEYS_HINTS) {
    if (hint.size() <= width) {
      lines.emplace_back(hint);
      break;
    }
  }
  return lines;
}

}  // namespace

Frame::Frame(WindowSize size)
    : size_(size), cells_(static_cast<std::size_t>(size.columns) * size.rows) {}

std::span<const Cell> Frame::row(std::size_t row) const {
  return std::span(cells_).subspan(row * size_.columns, size_.columns);
}

std::string Frame::text_of_row(std::size_t row) const {
  std::string text;
  for (const Cell& cell : this->row(row)) {
    append_utf8(text, cell.glyph);
  }
  return text;
}

void append_utf8(std::string& bytes, char32_t glyph) {
  const auto code = static_cast<std::uint32_t>(glyph);
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | (code >> 6U));
    bytes += static_cast<char>(0x80 | (code & 0x3FU));
  } else {
    bytes += static_cast<char>(0xE0 | (code >> 12U));
    bytes += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
    bytes += static_cast<char>(0x80 | (code & 0x3FU));
  }
}

milliseconds time_of_moves_left(const PegState& pegs, milliseconds per_move, std::uint64_t last_move) {
  const std::uint64_t end = std::min(last_move, number_of_moves(pegs.disc_count()));
  const std::uint64_t left = end > pegs.moves_made() ? end - pegs.moves_made() : 0;
  const auto most = static_cast<std::uint64_t>(milliseconds::max().count());
  const auto each = static_cast<std::uint64_t>(std::max(per_move.count(), milliseconds::rep{0}));
  // A tower beyond what the counter holds, played to its end.
  const bool endless = pegs.disc_count() > PegState::MOVABLE_DISCS && end == UINT64_MAX;
  if (endless || (each != 0 && left > most / each)) {
    return milliseconds::max();
  }
  return milliseconds(static_cast<milliseconds::rep>(left * each));
}

Frame draw_frame(const PegState& pegs, const RunTimes& times, WindowSize whole_window, FrameStyle style,
                 KeysShown keys) {
  const WindowSize window{.columns = std::min(whole_window.columns, LARGEST_FRAME.columns),
                          .rows = std::min(whole_window.rows, LARGEST_FRAME.rows)};
  if (window.columns < SMALLEST_WINDOW.columns || window.rows < SMALLEST_WINDOW.rows) {
    return too_small(window);
  }
  const Glyphs& glyphs = style.utf8 ? UTF8_GLYPHS : ASCII_GLYPHS;
  Frame frame(window);
  // The text keeps off the last column, so that no write there makes the
  // terminal scroll.
  std::vector<std::u32string> lines = text_lines(pegs, times, window.columns - 2U);
  const std::size_t taken = lines.size() + 2 + (window.rows >= ROWS_FOR_A_GAP ? 1 : 0) + FEWEST_PEG_ROWS_BESIDE_KEYS;
  const auto keys_text = keys_lines(keys, window.rows > taken ? window.rows - taken : 0, window.columns - 2U);
  lines.insert(lines.end(), keys_text.begin(), keys_text.end());
  const Rows rows = rows_for(window.rows, lines.size(), pegs.disc_count());
  for (std::size_t column = 0; column < window.columns; ++column) {
    frame.at(column, rows.base) = {glyphs.base, Ink::Plain};
  }
  const DiscScale scale = disc_scale(window.columns, pegs.disc_count(), glyphs);
  const auto stacks = shown_stacks(pegs, rows.pegs, scale.sizes);
  const auto in_order = shown_in_order(stacks);
  const Drawing drawing{&frame, &pegs, &glyphs, style.colour, rows};
  for (std::size_t p = 0; p < PEGS; ++p) {
    draw_peg(drawing, p, stacks.at(p), in_order, scale);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    put_centred(frame, rows.text + i, lines[i]);
  }
  return frame;
}

}  // namespace hanoi
