#include "stop.hpp"

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>

#include <csignal>
#else
// POSIX's own headers, for what their C++ counterparts need not declare:
// sigtimedwait, pthread_sigmask, timespec.
#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#include <time.h>    // NOLINT(modernize-deprecated-headers)
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#endif

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace hanoi {

#ifdef _WIN32

namespace {

// Set by the console's control handler, which runs on a thread of the
// system's, and waited for by the sleeps. The one piece of state the program
// keeps outside its objects: the handler has no other way to reach them.
HANDLE stop_event() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  SetEvent(stop_event());
  if (event == CTRL_CLOSE_EVENT) {
    // The system ends the process as soon as this returns (or 5 s after the
    // event at the latest), so it waits for the main thread to end it.
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

void hold_stop_requests() { SetConsoleCtrlHandler(on_console_event, TRUE); }

void wake_on_time() { timeBeginPeriod(1); }

bool sleep_unless_stopped(std::uint32_t milliseconds) {
  return WaitForSingleObject(stop_event(), milliseconds) == WAIT_TIMEOUT;
}

bool stop_requested() { return WaitForSingleObject(stop_event(), 0) == WAIT_OBJECT_0; }

std::optional<StopRequest> take_stop_request() {
  if (!stop_requested()) {
    return std::nullopt;
  }
  SetConsoleCtrlHandler(on_console_event, FALSE);
  return StopRequest{SIGINT};
}

void end_by(StopRequest /*request*/) { ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT)); }

#else

namespace {

constexpr std::array<int, 4> STOP_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The stop signals that this thread holds back.
sigset_t held_signals() {
  sigset_t blocked;
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  sigset_t held;
  sigemptyset(&held);
  for (const int number : STOP_SIGNALS) {
    if (sigismember(&blocked, number) == 1) {
      sigaddset(&held, number);
    }
  }
  return held;
}

bool is_ignored(int number) {
  struct sigaction action {};
  return sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

timespec as_timespec(std::chrono::nanoseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

}  // namespace

void hold_stop_requests() {
  sigset_t held;
  sigemptyset(&held);
  for (const int number : STOP_SIGNALS) {
    if (!is_ignored(number)) {
      sigaddset(&held, number);
    }
  }
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

void wake_on_time() {
#if defined(__linux__)
  // 1 ns is the least slack there is: 0 would restore the default.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

bool sleep_unless_stopped(std::uint32_t milliseconds) {
  const sigset_t held = held_signals();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // Once at least, so that even a sleep of 0 takes a pending request.
  for (std::chrono::nanoseconds left = std::chrono::milliseconds(milliseconds);;) {
    const timespec timeout = as_timespec(left);
    const int taken = sigtimedwait(&held, nullptr, &timeout);
    const int error = errno;
    if (taken > 0) {
      // Put back for stop_requested and take_stop_request to find.
      raise(taken);
      return false;
    }
    left = deadline - std::chrono::steady_clock::now();
    // Woken for nothing (say, by SIGCONT after a stop): sleep the rest.
    if (error != EINTR || left.count() <= 0) {
      return true;
    }
  }
}

bool stop_requested() {
  const sigset_t held = held_signals();
  sigset_t pending;
  sigpending(&pending);
  for (const int number : STOP_SIGNALS) {
    if (sigismember(&held, number) == 1 && sigismember(&pending, number) == 1) {
      return true;
    }
  }
  return false;
}

std::optional<StopRequest> take_stop_request() {
  const sigset_t held = held_signals();
  const timespec at_once{0, 0};
  const int taken = sigtimedwait(&held, nullptr, &at_once);
  if (taken <= 0) {
    return std::nullopt;
  }
  pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
  return StopRequest{taken};
}

void end_by(StopRequest request) {
  signal(request.signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, request.signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(request.signal);
  std::_Exit(128 + request.signal);
}

#endif

}  // namespace hanoi
