// Sends frames to a terminal: the cells that changed since the frame before,
// as VT (ANSI) sequences, which every terminal emulator and the Windows
// console understand. Plain sequences rather than curses: the Windows build
// needs them anyway, the view uses only cursor moves, colours and two
// private modes that every emulator of the last decades has, and the frame
// diff is ours already. The writer makes the bytes; the caller writes them
// (terminal.hpp, write_to_terminal), so that a write is cut short by a stop
// request like every other.
#pragma once

#include <string>

#include "view/frame.hpp"

namespace hanoi {

class ScreenWriter {
 public:
  // The bytes that turn the screen as the last frame left it into `frame`:
  // the whole frame on a cleared screen the first time, after a change of
  // size and after redraw_all(), and only the changed cells otherwise. They
  // leave the attributes plain. The bottom right cell is never written, as
  // that would scroll some terminals; the frames keep it blank.
  [[nodiscard]] const std::string& update(const Frame& frame);

  // Has the next update draw the whole frame, for a screen that may not show
  // the last one any more: after the terminal was left and came back, or
  // something else wrote on it.
  void redraw_all() { whole_ = true; }

 private:
  Frame shown_;
  bool whole_ = true;
  std::string bytes_;
};

}  // namespace hanoi
