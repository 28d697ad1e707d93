// What each platform's body of the terminal (terminal_posix.cpp,
// terminal_windows.cpp) gives the part they share (terminal.cpp): the
// terminal's own calls, on process-wide state that enter() saves. Those
// marked safe use only calls that a signal handler may make.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "view/terminal.hpp"

namespace hanoi::terminal_platform {

// Saves what taking the terminal over changes and works out the modes for
// drawing (and where `read_keys`, for keys); nothing is changed yet. A
// failure where the terminal cannot be drawn on.
[[nodiscard]] std::optional<TerminalWrite> prepare(bool read_keys);
// Lets go of what prepare() opened, once the terminal is given back.
void release();

// The modes for drawing and reading keys, or those saved. Safe.
void put_drawing_modes();
void put_saved_modes();

// Starts output again that the user stopped (Ctrl-S), where the platform
// can. Safe.
void restart_output();

// Writes all of `bytes`, waiting where a stop request wakes the wait.
[[nodiscard]] TerminalWrite write_all(std::string_view bytes);
// Writes `bytes`, waiting at most `most` for room. Safe.
void write_within(std::string_view bytes, std::chrono::milliseconds most);

[[nodiscard]] WindowSize window_size();

// What came in: a key, or a change of the window's size.
struct Input {
  char32_t key = 0;
  bool resized = false;
};
// The next input that has come, without waiting; nothing where none has.
[[nodiscard]] std::optional<Input> next_input();

}  // namespace hanoi::terminal_platform
