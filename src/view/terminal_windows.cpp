// The terminal on Windows: the console, which takes VT sequences once
// ENABLE_VIRTUAL_TERMINAL_PROCESSING is on, shows UTF-8 once its output code
// page is UTF-8, and reports keys and changes of size as input events.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include "stop.hpp"
#include "view/terminal.hpp"

namespace hanoi {

namespace {

// As on POSIX: the alternate screen with the cursor hidden, and back.
constexpr std::string_view ENTER_SCREEN = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view LEAVE_SCREEN = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";

// The most that one WriteFile is given, as a pipe on POSIX takes whole.
constexpr std::size_t MOST_AT_ONCE = 4096;

// What enter() saved and set, for restore_terminal() to use from the
// console's control handler, which runs on a thread of the system's.
struct TerminalRecord {
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE input = INVALID_HANDLE_VALUE;  // where its mode is changed
  DWORD output_mode = 0;
  DWORD input_mode = 0;
  UINT code_page = 0;
  DWORD drawing_output_mode = 0;
  DWORD keys_input_mode = 0;
  std::atomic<bool> entered{false};
  std::atomic<bool> on_screen{false};
};

TerminalRecord& record() {
  static TerminalRecord terminal;
  return terminal;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

void write_once(HANDLE output, std::string_view bytes) {
  DWORD written = 0;
  WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The modes and the code page for drawing, or those saved; the bytes
// between are written while VT sequences are taken.
void put_drawing_modes(const TerminalRecord& terminal) {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleMode(terminal.output, terminal.drawing_output_mode);
  if (terminal.input != INVALID_HANDLE_VALUE) {
    SetConsoleMode(terminal.input, terminal.keys_input_mode);
  }
}

void put_saved_modes(const TerminalRecord& terminal) {
  SetConsoleMode(terminal.output, terminal.output_mode);
  SetConsoleOutputCP(terminal.code_page);
  if (terminal.input != INVALID_HANDLE_VALUE) {
    SetConsoleMode(terminal.input, terminal.input_mode);
  }
}

TerminalWrite failed(DWORD error) {
  return {Written::Failed, std::system_category().message(static_cast<int>(error))};
}

// Writes all of `bytes`. A stop request cancels a write that the console
// holds (paused output), as it does the move lines'.
TerminalWrite write_all(HANDLE output, std::string_view bytes) {
  while (!bytes.empty()) {
    if (stop_requested()) {
      return {Written::Stopped, {}};
    }
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), MOST_AT_ONCE));
    if (WriteFile(output, bytes.data(), size, &written, nullptr) == 0) {
      const DWORD error = GetLastError();
      return stop_requested() ? TerminalWrite{Written::Stopped, {}} : failed(error);
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

TerminalFacts look_at_terminal() {
  return {.output_is_terminal = is_console(GetStdHandle(STD_OUTPUT_HANDLE)),
          .input_is_terminal = is_console(GetStdHandle(STD_INPUT_HANDLE)),
          .dumb = is_dumb_terminal(std::getenv("TERM")),
          .utf8 = IsValidCodePage(CP_UTF8) != 0,
          .colour = colour_allowed(std::getenv("NO_COLOR"))};
}

std::expected<TerminalScreen, TerminalWrite> TerminalScreen::enter(bool read_keys) {
  TerminalRecord& terminal = record();
  terminal.output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleMode(terminal.output, &terminal.output_mode) == 0) {
    return std::unexpected(failed(GetLastError()));
  }
  terminal.code_page = GetConsoleOutputCP();
  terminal.drawing_output_mode = terminal.output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  if (SetConsoleMode(terminal.output, terminal.drawing_output_mode) == 0) {
    return std::unexpected(TerminalWrite{Written::Failed, "the console does not take VT sequences"});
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
  TerminalScreen screen(true);
  screen.last_size_ = screen.size();
  terminal.entered.store(true);
  terminal.on_screen.store(true);
  put_drawing_modes(terminal);
  TerminalWrite entered = write_all(terminal.output, ENTER_SCREEN);
  if (entered.written != Written::Out) {
    return std::unexpected(std::move(entered));
  }
  return screen;
}

WindowSize TerminalScreen::size() const {
  if (!owner_) {
    return {};
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(record().output, &info) == 0) {
    return {};
  }
  return {.columns = static_cast<std::uint16_t>(info.srWindow.Right - info.srWindow.Left + 1),
          .rows = static_cast<std::uint16_t>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

std::optional<TerminalEvent> TerminalScreen::next_key() const {
  if (!owner_) {
    return std::nullopt;
  }
  const HANDLE input = record().input;
  DWORD waiting = 0;
  while (input != INVALID_HANDLE_VALUE && GetNumberOfConsoleInputEvents(input, &waiting) != 0 && waiting != 0) {
    INPUT_RECORD event{};
    DWORD read = 0;
    if (ReadConsoleInputW(input, &event, 1, &read) == 0 || read == 0) {
      break;
    }
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      return TerminalEvent::Resized;
    }
    if (event.EventType != KEY_EVENT || event.Event.KeyEvent.bKeyDown == 0) {
      continue;
    }
    const WCHAR key = event.Event.KeyEvent.uChar.UnicodeChar;
    if (key == L' ') {
      return TerminalEvent::Pause;
    }
    if (key == L'q' || key == L'Q') {
      return TerminalEvent::Quit;
    }
  }
  return std::nullopt;
}

TerminalWrite TerminalScreen::write(std::string_view bytes) const {
  if (!owner_) {
    return {Written::Failed, "the terminal has been given back"};
  }
  return write_all(record().output, bytes);
}

TerminalWrite TerminalScreen::leave() {
  if (!std::exchange(owner_, false)) {
    return {};
  }
  TerminalRecord& terminal = record();
  terminal.entered.store(false);
  TerminalWrite left;
  if (terminal.on_screen.exchange(false)) {
    left = write_all(terminal.output, LEAVE_SCREEN);
    put_saved_modes(terminal);
  }
  return left;
}

void restore_terminal() {
  TerminalRecord& terminal = record();
  if (terminal.on_screen.exchange(false)) {
    write_once(terminal.output, LEAVE_SCREEN);
    put_saved_modes(terminal);
  }
}

void resume_terminal() {
  TerminalRecord& terminal = record();
  if (terminal.entered.load() && !terminal.on_screen.exchange(true)) {
    put_drawing_modes(terminal);
    write_once(terminal.output, ENTER_SCREEN);
  }
}

}  // namespace hanoi
