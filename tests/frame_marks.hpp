// A frame's colours as tools/screen_of.py prints a terminal's: a mark for
// each cell, "." plain, "M" the moved disc, "F" the peg it left, "T" the peg
// it reached.
#pragma once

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

}  // namespace hanoi::testing
