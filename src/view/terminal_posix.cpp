// The terminal on POSIX systems: a terminal device, its modes through
// termios, its size through TIOCGWINSZ.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>  // NOLINT(modernize-deprecated-headers): newlocale is POSIX's
#include <poll.h>
#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): pthread_sigmask is POSIX's
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>  // NOLINT(modernize-deprecated-headers): clock_gettime is POSIX's
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "stop.hpp"
#include "view/terminal.hpp"

namespace hanoi {

namespace {

// The alternate screen, then the cursor hidden; and back. Giving back first
// cancels a sequence that a cut-short write may have left open (CAN) and sets
// the attributes plain.
constexpr std::string_view ENTER_SCREEN = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view LEAVE_SCREEN = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";

// How long giving the terminal back waits for it to take the bytes: from
// anywhere, briefly, as the process is about to end; on a stopped leave(),
// longer, within the time that the release has.
constexpr std::chrono::milliseconds RESTORE_WAIT{20};
constexpr std::chrono::milliseconds STOPPED_LEAVE_WAIT{200};

// What enter() saved and set, for restore_terminal() to use from anywhere:
// process-wide, as a signal is, and with nothing to destroy.
struct TerminalRecord {
  int output = -1;  // the terminal on standard output
  bool own_output = false;  // a descriptor of our own, which never blocks
  int input = -1;  // standard input, where its modes are changed
  termios saved{};
  termios keys{};
  std::atomic<bool> entered{false};    // taken over, and not left for good
  std::atomic<bool> on_screen{false};  // the alternate screen and the modes are in place
};

TerminalRecord& record() {
  static TerminalRecord terminal;
  return terminal;
}

// The modes are set from the background too, where the change would
// otherwise stop the process by SIGTTOU; as do tcflow and the writes under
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

// Writes `bytes`, waiting for room up to `most` in all, on a clock and with
// calls that a signal handler may use too.
void write_within(int fd, std::string_view bytes, std::chrono::milliseconds most) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto deadline = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) + most;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::seconds(now.tv_sec) - std::chrono::nanoseconds(now.tv_nsec));
    pollfd room{fd, POLLOUT, 0};
    if (left.count() <= 0 || poll(&room, 1, static_cast<int>(left.count())) <= 0) {
      return;
    }
  }
}

// Sets standard input's modes, where they are changed.
void set_modes(const TerminalRecord& terminal, const termios& modes) {
  if (terminal.input >= 0) {
    const SigttouHeldBack held_back;
    tcsetattr(terminal.input, TCSANOW, &modes);
  }
}

// Gives the terminal back, in calls that a signal handler may use, waiting at
// most `most` for the terminal to take the bytes. Output that Ctrl-S stopped
// would hold them back, so it is started again: TCOON alone starts only
// output that TCOOFF stopped, so TCOOFF first.
void give_back(TerminalRecord& terminal, std::chrono::milliseconds most) {
  const SigttouHeldBack held_back;
  tcflow(terminal.output, TCOOFF);
  tcflow(terminal.output, TCOON);
  write_within(terminal.output, LEAVE_SCREEN, most);
  set_modes(terminal, terminal.saved);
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

// Saves standard input's modes and works out those that read keys one by one
// without echo, at once: no line to wait for, and a read that finds no key
// returns at once. Ctrl-C and Ctrl-Z still raise their signals.
bool take_keys(TerminalRecord& terminal) {
  if (tcgetattr(STDIN_FILENO, &terminal.saved) != 0) {
    return false;
  }
  terminal.keys = terminal.saved;
  terminal.keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  terminal.keys.c_cc[VMIN] = 0;
  terminal.keys.c_cc[VTIME] = 0;
  terminal.input = STDIN_FILENO;
  return true;
}

TerminalWrite failed(int error) { return {Written::Failed, std::strerror(error)}; }

// Writes all of `bytes`, in pieces that a descriptor with room takes whole,
// waiting where it has none until it has or a stop request comes.
TerminalWrite write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (!wait_writable_unless_stopped(fd)) {
      return {Written::Stopped, {}};
    }
    const ssize_t written = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    const int error = errno;
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (error != EINTR && error != EAGAIN) {
      return stop_requested() ? TerminalWrite{Written::Stopped, {}} : failed(error);
    }
  }
  return {};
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
          .input_is_terminal = isatty(STDIN_FILENO) != 0,
          .dumb = is_dumb_terminal(std::getenv("TERM")),
          .utf8 = locale_says_utf8(),
          .colour = colour_allowed(std::getenv("NO_COLOR"))};
}

std::expected<TerminalScreen, TerminalWrite> TerminalScreen::enter(bool read_keys) {
  TerminalRecord& terminal = record();
  terminal.output = open_output(terminal.own_output);
  terminal.input = -1;
  if (read_keys) {
    static_cast<void>(take_keys(terminal));
  }
  TerminalScreen screen(true);
  screen.last_size_ = screen.size();
  terminal.entered.store(true);
  terminal.on_screen.store(true);
  set_modes(terminal, terminal.keys);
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
  winsize window{};
  if (ioctl(record().output, TIOCGWINSZ, &window) != 0) {
    return {};
  }
  return {.columns = window.ws_col, .rows = window.ws_row};
}

std::optional<TerminalEvent> TerminalScreen::next_key() const {
  if (!owner_) {
    return std::nullopt;
  }
  const int input = record().input;
  char key = 0;
  while (input >= 0 && ::read(input, &key, 1) == 1) {
    if (key == ' ') {
      return TerminalEvent::Pause;
    }
    if (key == 'q' || key == 'Q') {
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
    if (left.written == Written::Out) {
      set_modes(terminal, terminal.saved);
    } else {
      // A stop request: the release has time for a short wait.
      give_back(terminal, STOPPED_LEAVE_WAIT);
    }
  }
  if (terminal.own_output) {
    close(terminal.output);
  }
  terminal.output = -1;
  terminal.input = -1;
  return left;
}

void restore_terminal() {
  TerminalRecord& terminal = record();
  if (terminal.on_screen.exchange(false)) {
    give_back(terminal, RESTORE_WAIT);
  }
}

void resume_terminal() {
  TerminalRecord& terminal = record();
  if (terminal.entered.load() && !terminal.on_screen.exchange(true)) {
    set_modes(terminal, terminal.keys);
    const SigttouHeldBack held_back;
    write_within(terminal.output, ENTER_SCREEN, RESTORE_WAIT);
  }
}

}  // namespace hanoi
