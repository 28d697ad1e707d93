// A real pseudo-terminal for the tests of the terminal view: a program runs
// on its slave side as on a user's terminal, its controlling terminal and
// its standard streams, while the test reads what it writes from the master
// side, types its keys, resizes its window, looks at its modes and hangs it
// up.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/process.hpp"

namespace hanoi::testing {

// What a program writes as it takes the terminal over: the alternate screen,
// the cursor hidden; and as it gives it back: whatever sequence was begun
// cancelled, the attributes plain, the cursor shown, the normal screen.
inline constexpr std::string_view ENTER_SCREEN = "\x1b[?1049h\x1b[?25l";
inline constexpr std::string_view LEAVE_SCREEN = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";

// Whether the terminal's modes give each key as it is typed, without echo.
[[nodiscard]] bool keys_taken(const termios& modes);
// Expects the modes that a program may change for its keys as they were.
void expect_modes_as_before(const termios& now, const termios& before);

struct TerminalSize {
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
};

// Where the program's other streams go, rather than to the terminal.
struct TerminalStreams {
  bool input_elsewhere = false;                // standard input on /dev/null
  std::optional<std::string> error_path = {};  // standard error into this file
};

class PseudoTerminal {
 public:
  explicit PseudoTerminal(TerminalSize size);
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  // Kills what still runs on it.
  ~PseudoTerminal();

  // Starts `program` with `options` (its arguments, launcher and
  // environment; the rest is the terminal's) with the terminal as its
  // controlling terminal, as the leader of a session of its own, in a UTF-8
  // locale with TERM=xterm and colour, unless `options` say otherwise.
  void start(const std::string& program, const ProcessOptions& options = {}, const TerminalStreams& streams = {});

  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] termios modes() const;
  // Sets the terminal's modes behind the program's back.
  void set_modes(const termios& modes) const;
  void type(std::string_view keys) const;
  void resize(TerminalSize size) const;
  void send(int number) const;
  // Closes the master side, as closing a terminal window does: the system
  // hangs the terminal up and sends the program SIGHUP.
  void hang_up();

  // All that the program wrote so far.
  [[nodiscard]] const std::string& output() const { return output_; }

  // Reads what the program writes until `done` says so; false when the hang
  // guard passes first.
  [[nodiscard]] bool read_until(const std::function<bool()>& done);
  void read_for(std::chrono::milliseconds duration);

  // How the program ended, reading what it writes until it has; the raw
  // status of waitpid, or nothing past the hang guard.
  [[nodiscard]] std::optional<int> wait_for_end();

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
};

}  // namespace hanoi::testing
