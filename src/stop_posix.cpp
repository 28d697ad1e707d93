// Stop requests on POSIX systems: the stop signals, held back in every thread
// and taken by a thread of their own.
#include "stop.hpp"
#include "stop_posix.hpp"

// POSIX's own headers, for what their C++ counterparts need not declare:
// sigtimedwait, pthread_sigmask, timespec.
#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#include <time.h>    // NOLINT(modernize-deprecated-headers)
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "waits_posix.hpp"

namespace hanoi {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<int, 4> STOP_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// The signals of a job's life on its terminal: Ctrl-Z, fg or bg, a new size
// of the window, and Ctrl-\ (SIGQUIT).
constexpr std::array<int, 4> JOB_SIGNALS{SIGTSTP, SIGCONT, SIGWINCH, SIGQUIT};

// What the stop thread shares with the main thread. Process-wide, as the
// signals are, and with nothing to destroy, so that it outlasts every thread
// while the process ends.
struct StopState {
  sigset_t taken{};  // the stop and job signals, but those that were ignored at the start, and the finish
  sigset_t stops{};  // the stop signals among them
  WakeUp wake;  // raised from the first request on
  std::atomic<int> first{0};
  std::atomic<bool> quit{false};
  std::atomic<bool> answered{false};
  std::atomic<void (*)()> give_back{nullptr};
  std::atomic<void (*)()> take_over{nullptr};
  std::atomic<void (*)()> resized{nullptr};
  pthread_t thread{};  // the stop thread, once `started`
  bool started = false;
};

// The signal that has the stop thread finish, sent to it alone: the process
// ends in the main thread's own way, and a thread still running then would
// leave what it holds behind.
int finish_signal() { return SIGRTMIN; }

StopState& shared() {
  static StopState state;
  return state;
}

bool is_ignored(int number) {
  struct sigaction action {};
  return sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

void call(const std::atomic<void (*)()>& hook) {
  if (void (*const function)() = hook.load()) {
    function();
  }
}

sigset_t only(int number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  return set;
}

// Ctrl-Z: gives the terminal back and stops the process as SIGTSTP would
// have, by its default action, held back everywhere but here for that
// moment; once the process goes on, takes the terminal over again. In a
// process group that no shell looks after (an orphaned one) the system lets
// the stop pass, as it would have, and the run just goes on. The SIGCONT that
// continued the process is taken here too, so that it is looked after once.
void stop_for_ctrl_z() {
  StopState& state = shared();
  call(state.give_back);
  const sigset_t tstp = only(SIGTSTP);
  kill(getpid(), SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  const sigset_t cont = only(SIGCONT);
  const timespec at_once{0, 0};
  static_cast<void>(sigtimedwait(&cont, nullptr, &at_once));
  call(state.take_over);
}

// Does what a job signal asks; `stopping`: a stop is under way, and the
// process is not to stop for Ctrl-Z as it ends.
void look_after_job(int number, bool stopping) {
  StopState& state = shared();
  // Ends the process at once, as SIGQUIT would have, with a core of every
  // thread where it stands where the system keeps one: the terminal given
  // back first.
  if (number == SIGQUIT) {
    call(state.give_back);
    end_by(StopRequest{SIGQUIT});
  }
  if (number == SIGTSTP && !stopping) {
    stop_for_ctrl_z();
  } else if (number == SIGCONT) {
    call(state.take_over);
  } else if (number == SIGWINCH) {
    call(state.resized);
  }
}

// Takes the signals until `deadline`: each stop signal that comes now only
// repeats the request under way. False where the main thread has the stop
// thread finish first.
bool take_signals_until(const sigset_t& taken, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    const timespec timeout = time_left_until(deadline);
    const int number = sigtimedwait(&taken, nullptr, &timeout);
    if (number == finish_signal()) {
      return false;
    }
    if (number > 0) {
      look_after_job(number, true);
    }
  }
  return true;
}

// The first stop signal, or none where the main thread has the stop thread
// finish first.
int take_first_signal(const StopState& state) {
  for (;;) {
    const int number = sigwaitinfo(&state.taken, nullptr);
    if (number == finish_signal()) {
      return 0;
    }
    if (number > 0 && sigismember(&state.stops, number) == 1) {
      return number;
    }
    if (number > 0) {
      look_after_job(number, false);
    }
  }
}

// Ends the process by the request's signal where the main thread did not
// answer it in time, or its release took too long: the terminal given back
// first, as the main thread would have.
[[noreturn]] void end_unanswered(int first) {
  call(shared().give_back);
  end_by(StopRequest{first});
}

// The stop thread: records the first request, wakes the main thread, and ends
// the process by the request's signal once the main thread has not answered
// in time, or its release has taken too long.
// A main thread that has the stop thread finish once a request has come has
// ended its release: the process ends by the request at once.
void take_stop_signals() {
  StopState& state = shared();
  const int first = take_first_signal(state);
  if (first == 0) {
    return;
  }
  const auto signalled = Clock::now();
  state.first.store(first);
  // Should the wake-up fail, the answer's deadline still ends the process.
  state.wake.raise();
  if (!take_signals_until(state.taken, signalled + STOP_ANSWER_TIME) || !state.answered.load()) {
    end_unanswered(first);
  }
  static_cast<void>(take_signals_until(state.taken, signalled + STOP_RELEASE_TIME));
  end_unanswered(first);
}

}  // namespace

void start_taking_stop_requests() {
  StopState& state = shared();
  sigemptyset(&state.taken);
  sigemptyset(&state.stops);
  for (const int number : STOP_SIGNALS) {
    if (!is_ignored(number)) {
      sigaddset(&state.taken, number);
      sigaddset(&state.stops, number);
    }
  }
  for (const int number : JOB_SIGNALS) {
    if (!is_ignored(number)) {
      sigaddset(&state.taken, number);
    }
  }
  sigaddset(&state.taken, finish_signal());
  pthread_sigmask(SIG_BLOCK, &state.taken, nullptr);
  if (!state.wake.make()) {
    throw std::system_error(errno, std::generic_category(), "cannot make the stop's wake-up");
  }
  const int made = pthread_create(
      &state.thread, nullptr, [](void* /*unused*/) -> void* {
        take_stop_signals();
        return nullptr;
      },
      nullptr);
  if (made != 0) {
    throw std::system_error(made, std::generic_category(), "cannot make the stop thread");
  }
  state.started = true;
}

void stop_taking_stop_requests() {
  StopState& state = shared();
  if (state.started && pthread_kill(state.thread, finish_signal()) == 0) {
    pthread_join(state.thread, nullptr);
  }
}

bool stop_requested() { return shared().first.load() != 0 || shared().quit.load(); }

const WakeUp& stop_wake_up() { return shared().wake; }

bool take_closed_pipe_as_stop() {
  StopState& state = shared();
  if (sigismember(&state.stops, SIGPIPE) != 1) {
    return false;
  }
  const sigset_t pipe = only(SIGPIPE);
  // The write's SIGPIPE is pending on this thread alone: taken here, it is
  // sent again to the process, where the stop thread takes it.
  const timespec at_once{0, 0};
  static_cast<void>(sigtimedwait(&pipe, nullptr, &at_once));
  kill(getpid(), SIGPIPE);
  while (wait_on({.stops = true}) != Waited::Stopped) {
  }
  return true;
}

void begin_release() { shared().answered.store(true); }

void look_after_terminal(TerminalCare care) {
  StopState& state = shared();
  state.give_back.store(care.give_back);
  state.take_over.store(care.take_over);
  state.resized.store(care.resized);
}

void request_stop() { kill(getpid(), SIGINT); }

void request_quit() {
  StopState& state = shared();
  state.quit.store(true);
  state.wake.raise();
}

std::optional<StopRequest> stop_request() {
  const int first = shared().first.load();
  if (first == 0) {
    return std::nullopt;
  }
  return StopRequest{first};
}

void end_by(StopRequest request) {
  signal(request.signal, SIG_DFL);
  const sigset_t its_own = only(request.signal);
  pthread_sigmask(SIG_UNBLOCK, &its_own, nullptr);
  raise(request.signal);
  std::_Exit(128 + request.signal);
}

}  // namespace hanoi
