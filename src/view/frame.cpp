/*
 * Composes a frame from the state of the pegs, the run's times and the window's size. draw_frame
 * settles the text lines first, because their number decides how many rows the pegs get; those
 * rows decide which discs are shown, and the shown discs are then ranked to get their widths.
 * Later writes cover earlier ones, so the base goes in before the posts, and the posts before the
 * discs.
 */
#include "view/frame.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "tower_moves.hpp"
#include "view/glyphs.hpp"
#include "view/layout.hpp"
#include "view/texts.hpp"
#include "view/utf8.hpp"

namespace hanoi {

namespace {

using std::chrono::milliseconds;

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

// Writes `text` from `column` on, as much of it as the row holds.
void put_text(Frame& frame, std::size_t row, std::size_t column, std::u32string_view text, Ink ink = Ink::Plain) {
  for (const char32_t glyph : text) {
    // Stops at the row's end, because Frame::at would take a column beyond it as a cell of the
    // next row.
    if (column >= frame.size().columns) {
      return;
    }
    frame.at(column++, row) = {glyph, ink};
  }
}

void put_centred(Frame& frame, std::size_t row, std::u32string_view text) {
  const std::size_t columns = frame.size().columns;
  // Text as wide as the row or wider starts at column 0, as the unsigned difference would wrap,
  // and put_text cuts off the rest.
  put_text(frame, row, text.size() < columns ? (columns - text.size()) / 2 : 0, text);
}

Frame too_small(WindowSize window) {
  Frame frame(window);
  // A frame without rows has no cell to write to, and Frame::at would throw.
  if (window.rows != 0) {
    put_centred(frame, window.rows / 2U, U"too small");
  }
  return frame;
}

// Centres a disc on the column of its post. An odd width fills whole cells: 5 takes two on either
// side of the post. An even width spans one cell more than it counts, with a half block at both
// ends: 4 takes five cells, three full and two half filled.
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
  // The pointers own nothing: what they point at has to outlive the draw_peg calls.
  Frame* frame;
  const PegState* pegs;
  const Glyphs* glyphs;
  bool colour;
  Rows rows;
};

// Draws one peg from the base up. `in_order` has to be sorted and hold every disc of `stack`, as
// the binary search for a disc's rank relies on both.
void draw_peg(const Drawing& drawing, std::size_t p, const ShownStack& stack,
              const std::vector<std::uint32_t>& in_order, const DiscScale& scale) {
  Frame& frame = *drawing.frame;
  const Glyphs& glyphs = *drawing.glyphs;
  const PegColumn column = column_of(p, frame.size().columns);
  const std::optional<Move>& last = drawing.pegs->last_move();
  const Ink peg_ink = ink_of_peg(static_cast<Peg>(p + 1), last, drawing.colour);
  // rows.pegs is the first row below the peg area, so the post fills the last rows.posts rows
  // above it.
  for (std::size_t row = drawing.rows.pegs - drawing.rows.posts; row < drawing.rows.pegs; ++row) {
    frame.at(column.post(), row) = {glyphs.post, peg_ink};
  }
  frame.at(column.post(), drawing.rows.base) = {glyphs.joint, peg_ink};
  frame.at(column.post(), drawing.rows.labels) = {static_cast<char32_t>(U'1' + p), peg_ink};

  std::size_t bottom = drawing.rows.pegs - 1;
  // The line for the hidden discs takes the lowest row, and the decrement moves the discs up by
  // one.
  if (stack.hidden != 0) {
    const std::u32string text = hidden_text(stack.hidden, column.width);
    // Centred on the post but kept inside the peg's own column. std::clamp needs its bounds in
    // order, so the text must be no wider than the column.
    const std::size_t start = std::clamp(column.post() - std::min(column.post(), text.size() / 2), column.left,
                                         column.left + column.width - text.size());
    put_text(frame, bottom--, start, text);
  }
  // The discs are listed from the top down, so the last goes to the bottom row: of three, index 2
  // lands on `bottom` and index 0 two rows above.
  for (std::size_t i = stack.discs.size(); i-- > 0;) {
    const std::uint32_t disc = stack.discs[i];
    // The width follows the rank among the shown discs, not the disc's number: with 1, 2 and 9
    // shown, disc 9 has rank 2, so hidden discs use up no widths.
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
  // An empty line holds the place before the first move, so that the lines below do not shift when
  // it comes.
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
  // Without room for all the keys, All falls through to the one-line hint below.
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
  // The hints run from longest to shortest, so the first that fits says the most; where none fits,
  // there is no line.
  for (const std::u32string_view hint : KEYS_HINTS) {
    if (hint.size() <= width) {
      lines.emplace_back(hint);
      break;
    }
  }
  return lines;
}

}  // namespace

// The cast comes before the product, which could overflow int for two 16-bit sizes.
Frame::Frame(WindowSize size)
    : size_(size), cells_(static_cast<std::size_t>(size.columns) * size.rows) {}

// The span looks into the frame's own cells and must not outlive them. Unlike at(), it does not
// check `row`, which has to be below size().rows.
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

milliseconds time_of_moves_left(const PegState& pegs, milliseconds per_move, std::uint64_t last_move) {
  const std::uint64_t left = moves_after(pegs.disc_count(), pegs.moves_made(), last_move);
  const auto most = static_cast<std::uint64_t>(milliseconds::max().count());
  // A negative time per move counts as zero.
  const auto each = static_cast<std::uint64_t>(std::max(per_move.count(), milliseconds::rep{0}));
  // A tower beyond what the counter holds, played to its end.
  const bool endless = pegs.disc_count() > PegState::MOVABLE_DISCS && last_move == UINT64_MAX;
  // Dividing the limit tests for overflow without causing it, and the check for zero guards the
  // division. An endless run gives the maximum even at zero time per move.
  if (endless || (each != 0 && left > most / each)) {
    return milliseconds::max();
  }
  return milliseconds(static_cast<milliseconds::rep>(left * each));
}

Frame draw_frame(const PegState& pegs, const RunTimes& times, WindowSize whole_window, FrameStyle style,
                 KeysShown keys) {
  const WindowSize window{.columns = std::min(whole_window.columns, LARGEST_FRAME.columns),
                          .rows = std::min(whole_window.rows, LARGEST_FRAME.rows)};
  // The layout functions subtract unsigned sizes and rely on this minimum, so the check has to
  // come before them.
  if (window.columns < SMALLEST_WINDOW.columns || window.rows < SMALLEST_WINDOW.rows) {
    return too_small(window);
  }
  const Glyphs& glyphs = style.utf8 ? UTF8_GLYPHS : ASCII_GLYPHS;
  Frame frame(window);
  // The text keeps off the last column, so that no write there makes the
  // terminal scroll.
  std::vector<std::u32string> lines = text_lines(pegs, times, window.columns - 2U);
  // Keys get only what is left once the text and the fewest peg rows are served: in 24 rows, with
  // 6 beside the pegs, 11 are taken and 13 remain.
  const std::size_t taken = rows_beside_the_pegs(window.rows, lines.size()) + FEWEST_PEG_ROWS_BESIDE_KEYS;
  const auto keys_text = keys_lines(keys, window.rows > taken ? window.rows - taken : 0, window.columns - 2U);
  lines.insert(lines.end(), keys_text.begin(), keys_text.end());
  // Counted again with the key lines added, which take their rows from the pegs.
  const Rows rows = rows_for(window.rows, lines.size(), pegs.disc_count());
  for (std::size_t column = 0; column < window.columns; ++column) {
    frame.at(column, rows.base) = {glyphs.base, Ink::Plain};
  }
  const DiscScale scale = disc_scale(window.columns, pegs.disc_count(), glyphs);
  // The stacks are limited to scale.sizes discs, so that every rank has a width of its own.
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
