/*
 * Opens a master and slave descriptor pair, forks a program onto the slave and plays the user at
 * the master. start() comes before send() and wait_for_end(), which work on the pid it stores.
 * Output is gathered only while read_for() runs, directly or under read_until() and
 * wait_for_end(). The slave stays open here too, so the modes can still be compared once the
 * program has ended.
 */
#include "support/pseudo_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace hanoi::testing {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto HANG_GUARD = 20s;

winsize window_of(TerminalSize size) {
  return {.ws_row = size.rows, .ws_col = size.columns, .ws_xpixel = 0, .ws_ypixel = 0};
}

// The child starts as a shell would start it: no signal blocked, and those
// that stop, end or continue it with their default actions.
void reset_signals() {
  sigset_t none;
  sigemptyset(&none);
  // A blocked mask and ignored signals survive execve, so both are undone before it.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) {
    signal(number, SIG_DFL);
  }
}

}  // namespace

bool keys_taken(const termios& modes) { return (modes.c_lflag & (ICANON | ECHO)) == 0; }

void expect_modes_as_before(const termios& now, const termios& before) {
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(now.c_cc[VTIME], before.c_cc[VTIME]);
}

PseudoTerminal::PseudoTerminal(TerminalSize size) {
  winsize window = window_of(size);
  if (openpty(&master_, &slave_, nullptr, nullptr, &window) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
}

PseudoTerminal::~PseudoTerminal() {
  // A child already reaped by wait_for_end() is left alone, as its pid may by then belong to
  // another process.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) {
    close(master_);
  }
  close(slave_);
}

void PseudoTerminal::start(const std::string& program, const ProcessOptions& options,
                           const TerminalStreams& streams) {
  ProcessOptions on_terminal = options;
  on_terminal.environment.try_emplace("TERM", "xterm");
  on_terminal.environment.try_emplace("LC_ALL", "C.UTF-8");
  if (!options.environment.contains("NO_COLOR")) {
    on_terminal.unset_environment.emplace_back("NO_COLOR");
  }
  Command command = command_for(program, on_terminal);
  std::vector<char*> argv = pointers_to(command.arguments);
  std::vector<char*> envp = pointers_to(command.environment);
  // The dup2 copies do not inherit O_CLOEXEC, so the program keeps the stream but not this extra
  // descriptor.
  const int input = streams.input_elsewhere ? open("/dev/null", O_RDONLY | O_CLOEXEC) : slave_;
  const int error = streams.error_path ? open(streams.error_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                                       : slave_;
  pid_ = fork();
  if (pid_ == 0) {
    reset_signals();
    // A run ended by Ctrl-\ leaves no core behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // TIOCSCTTY needs a session leader without a controlling terminal, which setsid() makes of the
    // child.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(input, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    close(master_);
    execve(argv.front(), argv.data(), envp.data());
    // Reached only if execve fails; _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  for (const int own : {input, error}) {
    // A stream that was not redirected is slave_ itself, which modes() still needs.
    if (own != slave_) {
      close(own);
    }
  }
}

termios PseudoTerminal::modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

void PseudoTerminal::set_modes(const termios& modes) const {
  if (tcsetattr(slave_, TCSANOW, &modes) != 0) {
    throw std::runtime_error("cannot set the pseudo-terminal's modes");
  }
}

void PseudoTerminal::type(std::string_view keys) const {
  // The bytes pass through the terminal's input handling, so "\x13" stops the output while IXON is
  // set.
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("cannot type on the pseudo-terminal");
  }
}

void PseudoTerminal::resize(TerminalSize size) const {
  const winsize window = window_of(size);
  // A changed size makes the kernel send SIGWINCH to the foreground process group.
  ioctl(master_, TIOCSWINSZ, &window);
}

void PseudoTerminal::send(int number) const { kill(pid_, number); }

void PseudoTerminal::hang_up() {
  close(master_);
  master_ = -1;
}

bool PseudoTerminal::read_until(const std::function<bool()>& done) {
  for (const auto deadline = Clock::now() + HANG_GUARD; Clock::now() < deadline;) {
    if (done()) {
      return true;
    }
    read_for(10ms);
  }
  return false;
}

void PseudoTerminal::read_for(std::chrono::milliseconds duration) {
  pollfd ready{master_, POLLIN, 0};
  for (const auto until = Clock::now() + duration; Clock::now() < until;) {
    if (master_ < 0) {
      // After hang_up() there is nothing to read; polling no descriptors just sleeps 5 ms, so
      // wait_for_end() can go on checking the child.
      poll(nullptr, 0, 5);
      continue;
    }
    if (poll(&ready, 1, 5) > 0) {
      std::array<char, 4096> bytes{};
      const ssize_t got = read(master_, bytes.data(), bytes.size());
      if (got > 0) {
        output_.append(bytes.data(), static_cast<std::size_t>(got));
      }
    }
  }
}

std::optional<int> PseudoTerminal::wait_for_end() {
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child runs. The call that returns the pid also reaps
  // it, and read_until() then stops asking.
  if (!read_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) {
    return std::nullopt;
  }
  ended_ = true;
  // Collects what the program wrote just before it ended and the terminal still holds.
  read_for(50ms);
  return status;
}

}  // namespace hanoi::testing
