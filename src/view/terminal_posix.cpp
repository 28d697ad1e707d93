// The terminal on POSIX systems: a terminal device, its modes through
// termios, its size through TIOCGWINSZ.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>  // NOLINT(modernize-deprecated-headers): newlocale is POSIX's
#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): pthread_sigmask is POSIX's
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "stop.hpp"
#include "view/terminal_platform.hpp"
#include "waits_posix.hpp"

namespace hanoi {

namespace {

// What prepare() saved and opened: process-wide, as a signal is, and with
// nothing to destroy.
struct TerminalRecord {
  int output = -1;          // the terminal on standard output
  bool own_output = false;  // a descriptor of our own, which never blocks
  int modes_of = -1;        // the terminal whose modes are changed
  int keys = -1;            // standard input, where keys are read
  bool keys_gone = false;   // it hung up: no more keys to wait for
  termios saved{};
  termios drawing{};
  // The wake-up of wait_for_input(), which the stop thread raises too.
  WakeUp wake;
  // What cuts the waits for room short, raised from cut_room_waits() to
  // allow_room_waits().
  WakeUp cut;
};

using Clock = std::chrono::steady_clock;

TerminalRecord& record() {
  static TerminalRecord terminal;
  return terminal;
}

// The modes are set from the background too, where the change would
// otherwise stop the process by SIGTTOU; as would tcflow, and a write under
// TOSTOP.
class SigttouHeldBack {
 public:
  SigttouHeldBack() {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &only, &before_);
  }
  SigttouHeldBack(const SigttouHeldBack&) = delete;
  SigttouHeldBack& operator=(const SigttouHeldBack&) = delete;
  SigttouHeldBack(SigttouHeldBack&&) = delete;
  SigttouHeldBack& operator=(SigttouHeldBack&&) = delete;
  ~SigttouHeldBack() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_{};
};

void set_modes(const termios& modes) {
  const TerminalRecord& terminal = record();
  if (terminal.modes_of >= 0) {
    const SigttouHeldBack held_back;
    tcsetattr(terminal.modes_of, TCSANOW, &modes);
  }
}

// A descriptor of the terminal on standard output whose writes never block
// (O_NONBLOCK on standard output itself would be shared with the shell), or
// standard output where the terminal has no name to open.
int open_output(bool& own) {
  std::array<char, PATH_MAX> name{};
  if (ttyname_r(STDOUT_FILENO, name.data(), name.size()) == 0) {
    const int fd = open(name.data(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      own = true;
      return fd;
    }
  }
  own = false;
  return STDOUT_FILENO;
}

// Saves the modes of the terminal and works out those for drawing: no echo,
// so that a key typed lands on no frame, and where keys are read from
// standard input, each key at once, with no line to wait for, and a read
// that finds none returning at once. Ctrl-C and Ctrl-Z still raise their
// signals. The modes of a terminal in whose foreground the process is not
// (another one's, or the shell's while the process runs in the background)
// are left as they are.
void take_modes(TerminalRecord& terminal, bool read_keys) {
  const int terminal_fd = read_keys ? STDIN_FILENO : terminal.output;
  if (tcgetpgrp(terminal_fd) != getpgrp() || tcgetattr(terminal_fd, &terminal.saved) != 0) {
    return;
  }
  terminal.drawing = terminal.saved;
  terminal.drawing.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (read_keys) {
    terminal.drawing.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    terminal.drawing.c_cc[VMIN] = 0;
    terminal.drawing.c_cc[VTIME] = 0;
    terminal.keys = terminal_fd;
  }
  terminal.modes_of = terminal_fd;
}

// Whether keys can be read now: standard input is the terminal whose modes
// were set, and the process is in its foreground, where a read does not
// stop it by SIGTTIN.
bool keys_readable() {
  const TerminalRecord& terminal = record();
  return terminal.keys >= 0 && !terminal.keys_gone && tcgetpgrp(terminal.keys) == getpgrp();
}

bool locale_says_utf8() {
  // The locale that setlocale(LC_CTYPE, "") would choose, without changing
  // the program's own.
  if (const locale_t chosen = newlocale(LC_CTYPE_MASK, "", nullptr)) {
    const bool utf8 = names_utf8(nl_langinfo_l(CODESET, chosen));
    freelocale(chosen);
    return utf8;
  }
  // A locale that is not installed: what its name says.
  return environment_says_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace

TerminalFacts look_at_terminal() {
  return {.output_is_terminal = isatty(STDOUT_FILENO) != 0,
          .input_is_terminal = isatty(STDIN_FILENO) != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp(),
          .dumb = is_dumb_terminal(std::getenv("TERM")),
          .utf8 = locale_says_utf8(),
          .colour = colour_allowed(std::getenv("NO_COLOR"))};
}

namespace terminal_platform {

std::optional<TerminalWrite> prepare(bool read_keys) {
  TerminalRecord& terminal = record();
  terminal.output = open_output(terminal.own_output);
  terminal.modes_of = -1;
  terminal.keys = -1;
  terminal.keys_gone = false;
  take_modes(terminal, read_keys);
  // Without them the view waits for nothing but what it watches, and the
  // stop's deadlines still end the process.
  static_cast<void>(terminal.wake.make());
  static_cast<void>(terminal.cut.make());
  allow_room_waits();
  return std::nullopt;
}

void release() {
  TerminalRecord& terminal = record();
  if (terminal.own_output) {
    close(terminal.output);
  }
  terminal.output = -1;
  terminal.modes_of = -1;
  terminal.keys = -1;
}

void put_drawing_modes() { set_modes(record().drawing); }

void put_saved_modes() { set_modes(record().saved); }

// TCOON alone starts only output that TCOOFF stopped, not Ctrl-S's.
void restart_output() {
  const SigttouHeldBack held_back;
  tcflow(record().output, TCOOFF);
  tcflow(record().output, TCOON);
}

bool wait_for_room(std::chrono::milliseconds most) {
  std::optional<Clock::time_point> deadline;
  if (most != std::chrono::milliseconds::max()) {
    deadline = Clock::now() + most;
  }
  return wait_writable_unless_stopped(record().output, &record().cut, deadline);
}

void cut_room_waits() { record().cut.raise(); }

void allow_room_waits() { record().cut.clear(); }

// In pieces that a descriptor with room takes whole.
std::optional<TerminalWrite> write_once(std::string_view& bytes) {
  const ssize_t written = ::write(record().output, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
  const int error = errno;
  if (written >= 0) {
    bytes.remove_prefix(static_cast<std::size_t>(written));
  } else if (error != EINTR && error != EAGAIN) {
    return stop_requested() ? TerminalWrite{Written::Stopped, {}} : TerminalWrite{Written::Failed, std::strerror(error)};
  }
  return std::nullopt;
}

void write_within(std::string_view bytes, std::chrono::milliseconds most) {
  const SigttouHeldBack held_back;
  const int fd = record().output;
  const auto deadline = Clock::now() + most;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
    const Waited room = wait_on({.descriptor = fd, .events = POLLOUT, .deadline = deadline});
    if (room != Waited::Ready && room != Waited::HungUp) {
      return;
    }
  }
}

WindowSize window_size() {
  winsize window{};
  if (ioctl(record().output, TIOCGWINSZ, &window) != 0) {
    return {};
  }
  return {.columns = window.ws_col, .rows = window.ws_row};
}

// Only a key that is there is read: a terminal given back to its
// line-at-a-time modes behind the view's back (a Ctrl-Z and fg racing it)
// would hold a read for a whole line, which no change of modes ends.
std::optional<Input> next_input() {
  char key = 0;
  if (!keys_readable() ||
      wait_on({.descriptor = record().keys, .deadline = Clock::now()}) != Waited::Ready ||
      ::read(record().keys, &key, 1) != 1) {
    return std::nullopt;
  }
  return Input{.key = static_cast<unsigned char>(key)};
}

// A terminal that hung up stays readable for ever: its keys are no longer
// waited for.
void wait_for_input() {
  TerminalRecord& terminal = record();
  const Waited waited = wait_on({.descriptor = keys_readable() ? terminal.keys : -1, .woken_by = &terminal.wake});
  if (waited == Waited::WokenUp) {
    terminal.wake.clear();
  } else if (waited == Waited::HungUp) {
    terminal.keys_gone = true;
  }
}

void wake_input_wait() { record().wake.raise(); }

}  // namespace terminal_platform

}  // namespace hanoi
