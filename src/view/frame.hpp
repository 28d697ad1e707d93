// One frame of the terminal view: the pegs, their discs and the run's
// counters, drawn into rows of cells for a window of a given size. Drawing is
// a pure function of what it is given, so that a frame is tested without a
// terminal; the screen writer (screen_writer.hpp) sends it to one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "view/peg_state.hpp"

namespace hanoi {

// What a cell is marked as, which the screen writer turns into a colour.
enum class Ink : std::uint8_t {
  Plain,
  MovedDisc,  // the disc of the last move
  FromPeg,    // the post and label of the peg it left
  ToPeg,      // those of the peg it landed on
};

struct Cell {
  char32_t glyph = U' ';
  Ink ink = Ink::Plain;

  friend bool operator==(const Cell&, const Cell&) = default;
};

struct WindowSize {
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;

  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The smallest window that the view draws the towers in; a smaller one says
// "too small".
inline constexpr WindowSize SMALLEST_WINDOW{.columns = 40, .rows = 12};
// The largest frame: a larger window is drawn in its top left part of this
// size, so that a frame, a cell for each of its cells, holds a few MB at most
// in a window of any size.
inline constexpr WindowSize LARGEST_FRAME{.columns = 1'000, .rows = 400};

// Rows of cells, blank when made.
class Frame {
 public:
  Frame() = default;
  explicit Frame(WindowSize size);

  [[nodiscard]] WindowSize size() const { return size_; }
  [[nodiscard]] Cell& at(std::size_t column, std::size_t row) { return cells_.at(row * size_.columns + column); }
  [[nodiscard]] const Cell& at(std::size_t column, std::size_t row) const {
    return cells_.at(row * size_.columns + column);
  }
  [[nodiscard]] std::span<const Cell> row(std::size_t row) const;
  // The glyphs of a row as UTF-8, trailing blanks and all.
  [[nodiscard]] std::string text_of_row(std::size_t row) const;

  friend bool operator==(const Frame&, const Frame&) = default;

 private:
  WindowSize size_;
  std::vector<Cell> cells_;
};

struct FrameStyle {
  bool utf8 = true;    // line and block characters, or ASCII alone
  bool colour = true;  // the last move marked in colour, or every cell plain
};

// The times that the frame states below the counter. A time left of
// milliseconds::max() stands for any time that long or longer, as the moves
// of a tall tower take. While the run is paused, its clock stands still,
// and the frame says so after them.
// Where the run's pace is given, the frame states it beside the counter.
struct RunTimes {
  std::chrono::milliseconds gone{0};
  std::chrono::milliseconds left{0};
  bool paused = false;
  std::optional<std::chrono::milliseconds> pace{};
};

// What the moves after the last one made take at `per_move` each, up to move
// `last_move` or the tower's last, whichever comes first: as long as
// milliseconds hold, and milliseconds::max() for a longer time.
[[nodiscard]] std::chrono::milliseconds time_of_moves_left(const PegState& pegs,
                                                           std::chrono::milliseconds per_move,
                                                           std::uint64_t last_move = UINT64_MAX);

// What a frame says of the keys that the view reads: nothing, a line of the
// keys, or every key with what it does, each where there is room for it
// beside the pegs (All gives the line where the keys do not fit).
enum class KeysShown : std::uint8_t { None, Hint, All };

// The frame of `pegs` in a window of `window`, or in its top left part where
// it is larger than LARGEST_FRAME. Where the tower does not fit,
// each peg shows its top discs, as many as fit, with a line under them that
// says how many more are hidden below; the top disc of every peg is always
// shown, so that every move is seen.
[[nodiscard]] Frame draw_frame(const PegState& pegs, const RunTimes& times, WindowSize window, FrameStyle style,
                               KeysShown keys = KeysShown::None);

}  // namespace hanoi
