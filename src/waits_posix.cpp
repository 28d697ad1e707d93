// The waits on POSIX systems: every one a ppoll, the main thread's sleeps on a
// timerfd of their own.
#include "waits.hpp"
#include "waits_posix.hpp"

// POSIX's own headers, for what their C++ counterparts need not declare:
// ppoll, nanosleep, timespec.
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>  // NOLINT(modernize-deprecated-headers)
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include "stop.hpp"
#include "stop_posix.hpp"

namespace hanoi {

namespace {

using Clock = std::chrono::steady_clock;

constexpr short HUNG_UP = POLLHUP | POLLERR | POLLNVAL;

timespec as_timespec(std::chrono::nanoseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

// The main thread's sleeps' timer, made on the first sleep; -1 where the
// system will not make one.
int sleep_timer() {
  static const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  return timer;
}

}  // namespace

bool WakeUp::make() {
  if (descriptor_ < 0) {
    descriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  return descriptor_ >= 0;
}

timespec time_left_until(Clock::time_point deadline) {
  return as_timespec(std::max<Clock::duration>(deadline - Clock::now(), Clock::duration::zero()));
}

void WakeUp::raise() const {
  const std::uint64_t one = 1;
  if (descriptor_ >= 0) {
    // Should it fail, the waits end at their time.
    [[maybe_unused]] const ssize_t written = write(descriptor_, &one, sizeof one);
  }
}

void WakeUp::clear() const {
  std::uint64_t raised = 0;
  if (descriptor_ >= 0) {
    [[maybe_unused]] const ssize_t taken = read(descriptor_, &raised, sizeof raised);
  }
}

Waited wait_on(const Wait& wait) {
  const int woken_by = wait.woken_by != nullptr ? wait.woken_by->descriptor() : -1;
  std::array<pollfd, 3> fds{{{wait.stops ? stop_wake_up().descriptor() : -1, POLLIN, 0},
                             {woken_by, POLLIN, 0},
                             {wait.descriptor, wait.events, 0}}};
  for (;;) {
    if (wait.stops && stop_requested()) {
      return Waited::Stopped;
    }
    timespec left{};
    if (wait.deadline) {
      left = time_left_until(*wait.deadline);
    }
    const int ready = ppoll(fds.data(), fds.size(), wait.deadline ? &left : nullptr, nullptr);
    const int error = errno;
    if (wait.stops && stop_requested()) {
      return Waited::Stopped;
    }
    if (ready == 0) {
      return Waited::TimedOut;
    }
    if (ready > 0) {
      break;
    }
    // Interrupted for nothing (say, by a signal whose handler a library set):
    // waited on for what is left.
    if (error != EINTR) {
      return Waited::Failed;
    }
  }
  if ((fds[1].revents & POLLIN) != 0) {
    return Waited::WokenUp;
  }
  if ((fds[2].revents & HUNG_UP) != 0) {
    return Waited::HungUp;
  }
  return (fds[2].revents & wait.events) != 0 ? Waited::Ready : Waited::TimedOut;
}

bool wait_writable_unless_stopped(int fd, const WakeUp* woken_by, std::optional<Clock::time_point> deadline) {
  return wait_on({.descriptor = fd, .events = POLLOUT, .woken_by = woken_by, .stops = true, .deadline = deadline}) !=
         Waited::Stopped;
}

Written write_unless_stopped(int descriptor, const void* bytes, std::size_t count, int& error) {
  const auto* left = static_cast<const char*>(bytes);
  while (count > 0) {
    if (!wait_writable_unless_stopped(descriptor)) {
      return Written::Stopped;
    }
    const ssize_t written = write(descriptor, left, std::min<std::size_t>(count, PIPE_BUF));
    if (written >= 0) {
      left += written;
      count -= static_cast<std::size_t>(written);
      continue;
    }
    error = errno;
    if (error == EPIPE && take_closed_pipe_as_stop()) {
      return Written::Stopped;
    }
    if (error != EINTR && error != EAGAIN) {
      return Written::Failed;
    }
  }
  return Written::Out;
}

// The sleeps' timer has no slack: nothing to do.
void wake_on_time() {}

bool sleep_unless_stopped(std::uint32_t milliseconds) {
  expect_main_thread("sleep_unless_stopped");
  if (milliseconds == 0) {
    return !stop_requested();
  }
  // A timer rather than poll's own time-out, which the kernel lets run late
  // by a thousandth of itself on every tone.
  const auto duration = std::chrono::milliseconds(milliseconds);
  const itimerspec once{{0, 0}, as_timespec(duration)};
  // Should the timer be refused, poll's own time-out serves, a little late.
  const bool timed = sleep_timer() >= 0 && timerfd_settime(sleep_timer(), 0, &once, nullptr) == 0;
  const auto deadline = Clock::now() + duration;
  const Waited waited = wait_on({.descriptor = timed ? sleep_timer() : -1,
                                 .stops = true,
                                 .deadline = timed ? std::nullopt : std::optional(deadline)});
  return waited != Waited::Stopped;
}

void wait_a_millisecond() {
  const timespec millisecond{0, 1'000'000};
  nanosleep(&millisecond, nullptr);
}

}  // namespace hanoi
