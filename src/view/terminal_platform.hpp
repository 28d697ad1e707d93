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
// Lets go of what prepare() opened, once the terminal is given back and
// nothing writes to it any more.
void release();

// The modes for drawing and reading keys, or those saved. Safe.
void put_drawing_modes();
void put_saved_modes();

// Starts output again that the user stopped (Ctrl-S), where the platform
// can. Safe.
void restart_output();

// Waits until the terminal has room for a write, at most `most` (max(): for
// as long as it takes), unless a stop request comes first or is there
// already, or the waits are cut short: false when a stop request did.
[[nodiscard]] bool wait_for_room(std::chrono::milliseconds most);
// Ends the wait for room under way, and every later one until
// allow_room_waits(). Safe.
void cut_room_waits();
void allow_room_waits();
// Writes as much of `bytes` as the terminal takes at once, a piece at most,
// and takes it off `bytes`; why not, where the write fails.
[[nodiscard]] std::optional<TerminalWrite> write_once(std::string_view& bytes);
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
// Waits until input may have come, or wake_input_wait() is called.
void wait_for_input();
// Ends the wait_for_input() under way, or the next one. Safe.
void wake_input_wait();

}  // namespace hanoi::terminal_platform
