#include "view/screen_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>

#include "view/utf8.hpp"

namespace hanoi {

namespace {

// Unchanged cells between two changes that are written again rather than
// jumped over: a cursor move costs about as many bytes.
constexpr std::size_t LONGEST_REWRITTEN_GAP = 4;

// Each one sets every attribute, so that none is left over from another.
std::string_view sgr_of(Ink ink) {
  switch (ink) {
    case Ink::Plain: return "\x1b[0m";
    case Ink::MovedDisc: return "\x1b[0;1;33m";
    case Ink::FromPeg: return "\x1b[0;36m";
    case Ink::ToPeg: return "\x1b[0;32m";
  }
  return "\x1b[0m";
}

void append_number(std::string& bytes, std::size_t number) {
  std::array<char, 24> digits{};
  auto* const end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  bytes.append(digits.data(), end);
}

// Where the terminal's cursor is, and with which attributes it writes.
struct Pen {
  std::string* bytes = nullptr;
  std::size_t columns = 0;
  std::size_t column = 0;
  std::size_t row = 0;
  bool placed = false;  // whether column and row are known
  Ink ink = Ink::Plain;

  void move_to(std::size_t to_column, std::size_t to_row) {
    if (placed && column == to_column && row == to_row) {
      return;
    }
    *bytes += "\x1b[";
    append_number(*bytes, to_row + 1);
    *bytes += ';';
    append_number(*bytes, to_column + 1);
    *bytes += 'H';
    column = to_column;
    row = to_row;
    placed = true;
  }

  void write(const Cell& cell) {
    if (cell.ink != ink) {
      *bytes += sgr_of(cell.ink);
      ink = cell.ink;
    }
    append_utf8(*bytes, cell.glyph);
    // After the last column the cursor waits to wrap, differently by terminal.
    placed = ++column < columns;
  }
};

// The end of the run of changed cells that begins at `start`, with the short
// gaps of unchanged ones in it.
std::size_t end_of_run(std::span<const Cell> now, std::span<const Cell> before, std::size_t start,
                       std::size_t end) {
  std::size_t stop = start + 1;
  for (std::size_t gap = 0; stop + gap < end && gap <= LONGEST_REWRITTEN_GAP;) {
    if (now[stop + gap] == before[stop + gap]) {
      ++gap;
    } else {
      stop += gap + 1;
      gap = 0;
    }
  }
  return stop;
}

// Writes the cells of `row` up to `end` that differ from what was there.
void write_changes(Pen& pen, std::span<const Cell> now, std::span<const Cell> before, std::size_t row,
                   std::size_t end) {
  for (std::size_t column = 0; column < end;) {
    if (now[column] == before[column]) {
      ++column;
      continue;
    }
    const std::size_t stop = end_of_run(now, before, column, end);
    pen.move_to(column, row);
    for (; column < stop; ++column) {
      pen.write(now[column]);
    }
  }
}

}  // namespace

const std::string& ScreenWriter::update(const Frame& frame) {
  bytes_.clear();
  const WindowSize size = frame.size();
  if (whole_ || shown_.size() != size) {
    bytes_ += "\x1b[0m\x1b[H\x1b[2J";
    shown_ = Frame(size);
  }
  Pen pen{.bytes = &bytes_, .columns = size.columns};
  for (std::size_t row = 0; size.columns != 0 && row < size.rows; ++row) {
    const auto now = frame.row(row);
    const auto before = shown_.row(row);
    if (std::ranges::equal(now, before)) {
      continue;
    }
    // The bottom right cell stays as it is.
    write_changes(pen, now, before, row, row + 1U == size.rows ? size.columns - 1U : size.columns);
  }
  if (pen.ink != Ink::Plain) {
    bytes_ += sgr_of(Ink::Plain);
  }
  shown_ = frame;
  whole_ = false;
  return bytes_;
}

}  // namespace hanoi
