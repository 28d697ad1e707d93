// A frame as the emulator tools (tools/screen_of.py, tools/frames_seen.py)
// print a terminal's screen: its rows of text, then its colours, a mark for
// each cell, "." plain, "M" the moved disc, "F" the peg it left, "T" the peg
// it reached; and the sizes of the window that they take the bytes at.
#pragma once

#include <functional>
#include <string>

#include "view/frame.hpp"

namespace hanoi::testing {

inline char mark_of(Ink ink) {
  switch (ink) {
    case Ink::Plain: return '.';
    case Ink::MovedDisc: return 'M';
    case Ink::FromPeg: return 'F';
    case Ink::ToPeg: return 'T';
  }
  return '?';
}

inline std::string marks_of_row(const Frame& frame, std::size_t row) {
  std::string marks;
  for (const Cell& cell : frame.row(row)) {
    marks += mark_of(cell.ink);
  }
  return marks;
}

// The text of every row of `frame`, then the marks of every row, a line
// each; a row whose text `left_blank` picks is an empty line in both, for a
// row that the test cannot know, such as that of the times a run's clock sets.
inline std::string rows_and_marks(const Frame& frame,
                                  const std::function<bool(const std::string&)>& left_blank = {}) {
  std::string text;
  std::string marks;
  for (std::size_t row = 0; row < frame.size().rows; ++row) {
    const std::string row_text = frame.text_of_row(row);
    const bool blank = left_blank && left_blank(row_text);
    text += (blank ? "" : row_text) + "\n";
    marks += (blank ? "" : marks_of_row(frame, row)) + "\n";
  }
  return text + marks;
}

// A window's size as the tools name it: "COLUMNSxROWS".
template <typename Size>
std::string size_text(const Size& size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

// The tools' argument for the bytes in `file`, written at a window of `size`:
// "COLUMNSxROWS:FILE".
template <typename Size>
std::string written_at(const Size& size, const std::string& file) {
  return size_text(size) + ":" + file;
}

}  // namespace hanoi::testing
