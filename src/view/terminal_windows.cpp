// The terminal on Windows: the console, which takes VT sequences once
// ENABLE_VIRTUAL_TERMINAL_PROCESSING is on, shows UTF-8 once its output code
// page is UTF-8, and reports keys and changes of size as input events.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "stop.hpp"
#include "view/terminal_platform.hpp"
#include "waits_windows.hpp"

namespace hanoi {

namespace {

// The most that one WriteFile is given, as a pipe on POSIX takes whole.
constexpr std::size_t MOST_AT_ONCE = 4096;

// What prepare() saved, for giving the console back from its control
// handler too, which runs on a thread of the system's.
struct TerminalRecord {
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE input = INVALID_HANDLE_VALUE;  // where its mode is changed
  DWORD output_mode = 0;
  DWORD input_mode = 0;
  UINT code_page = 0;
  DWORD drawing_output_mode = 0;
  DWORD keys_input_mode = 0;
  // The wake-up of wait_for_input().
  WakeUp wake;
};

TerminalRecord& record() {
  static TerminalRecord terminal;
  return terminal;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

TerminalWrite failed(DWORD error) {
  return {Written::Failed, std::system_category().message(static_cast<int>(error))};
}

}  // namespace

TerminalFacts look_at_terminal() {
  return {.output_is_terminal = is_console(GetStdHandle(STD_OUTPUT_HANDLE)),
          .input_is_terminal = is_console(GetStdHandle(STD_INPUT_HANDLE)),
          .dumb = is_dumb_terminal(std::getenv("TERM")),
          .utf8 = IsValidCodePage(CP_UTF8) != 0,
          .colour = colour_allowed(std::getenv("NO_COLOR"))};
}

namespace terminal_platform {

// A console that does not take VT sequences (before Windows 10) refuses
// the mode, and is not drawn on.
std::optional<TerminalWrite> prepare(bool read_keys) {
  TerminalRecord& terminal = record();
  terminal.output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleMode(terminal.output, &terminal.output_mode) == 0) {
    return failed(GetLastError());
  }
  terminal.code_page = GetConsoleOutputCP();
  terminal.drawing_output_mode = terminal.output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  if (SetConsoleMode(terminal.output, terminal.drawing_output_mode) == 0 ||
      SetConsoleMode(terminal.output, terminal.output_mode) == 0) {
    return TerminalWrite{Written::Failed, "the console does not take VT sequences"};
  }
  terminal.input = INVALID_HANDLE_VALUE;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (read_keys && GetConsoleMode(input, &terminal.input_mode) != 0) {
    terminal.input = input;
    // Keys one by one without echo, and the window's changes of size; Ctrl+C
    // stays the console's control event.
    terminal.keys_input_mode =
        (terminal.input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_WINDOW_INPUT |
        ENABLE_PROCESSED_INPUT;
  }
  // Without it the view waits for input alone, and the stop's deadlines
  // still end the process.
  static_cast<void>(terminal.wake.make());
  return std::nullopt;
}

void release() {
  record().output = INVALID_HANDLE_VALUE;
  record().input = INVALID_HANDLE_VALUE;
}

void put_drawing_modes() {
  const TerminalRecord& terminal = record();
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleMode(terminal.output, terminal.drawing_output_mode);
  if (terminal.input != INVALID_HANDLE_VALUE) {
    SetConsoleMode(terminal.input, terminal.keys_input_mode);
  }
}

void put_saved_modes() {
  const TerminalRecord& terminal = record();
  SetConsoleMode(terminal.output, terminal.output_mode);
  SetConsoleOutputCP(terminal.code_page);
  if (terminal.input != INVALID_HANDLE_VALUE) {
    SetConsoleMode(terminal.input, terminal.input_mode);
  }
}

// The console has no call that ends a pause of its output.
void restart_output() {}

// A console write does not wait for room, but a stop request cancels one
// that the console holds (paused output), as it does the move lines'.
bool wait_for_room(std::chrono::milliseconds /*most*/) { return !stop_requested(); }

// No wait for room to cut short.
void cut_room_waits() {}
void allow_room_waits() {}

std::optional<TerminalWrite> write_once(std::string_view& bytes) {
  DWORD written = 0;
  const auto size = static_cast<DWORD>(std::min(bytes.size(), MOST_AT_ONCE));
  if (WriteFile(record().output, bytes.data(), size, &written, nullptr) == 0) {
    const DWORD error = GetLastError();
    return stop_requested() ? TerminalWrite{Written::Stopped, {}} : failed(error);
  }
  bytes.remove_prefix(written);
  return std::nullopt;
}

// A console write does not wait for room: one call.
void write_within(std::string_view bytes, std::chrono::milliseconds /*most*/) {
  DWORD written = 0;
  WriteFile(record().output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

WindowSize window_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(record().output, &info) == 0) {
    return {};
  }
  return {.columns = static_cast<std::uint16_t>(info.srWindow.Right - info.srWindow.Left + 1),
          .rows = static_cast<std::uint16_t>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

// Key presses and changes of size; the other events (key releases, the
// mouse, focus) are passed over.
std::optional<Input> next_input() {
  const HANDLE input = record().input;
  DWORD waiting = 0;
  while (input != INVALID_HANDLE_VALUE && GetNumberOfConsoleInputEvents(input, &waiting) != 0 && waiting != 0) {
    INPUT_RECORD event{};
    DWORD read = 0;
    if (ReadConsoleInputW(input, &event, 1, &read) == 0 || read == 0) {
      break;
    }
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      return Input{.resized = true};
    }
    // The console's record is a union of the kinds of event, told apart by
    // EventType.
    // NOLINTBEGIN(cppcoreguidelines-pro-type-union-access)
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown != 0) {
      return Input{.key = event.Event.KeyEvent.uChar.UnicodeChar};
    }
    // NOLINTEND(cppcoreguidelines-pro-type-union-access)
  }
  return std::nullopt;
}

// The console's input handle is signalled while it holds events, of any
// kind: next_input() takes those that are no key.
void wait_for_input() {
  const TerminalRecord& terminal = record();
  static_cast<void>(wait_on({.handle = terminal.input, .woken_by = &terminal.wake}));
}

void wake_input_wait() { record().wake.raise(); }

}  // namespace terminal_platform

}  // namespace hanoi
