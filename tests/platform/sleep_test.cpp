// The run's sleeps where the system refuses their timer: poll's own time-out
// then times them, and a poll that a signal interrupts is resumed for what is
// left of the sleep, not for the whole of it again.
//
// This program puts its own timerfd_settime, which refuses every timer, and
// its own ppoll, which notes each time-out and lets the first few polls be
// interrupted after a while, in front of the C library's.

#include <dlfcn.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <vector>

#include "stop.hpp"
#include "waits.hpp"

namespace {

using namespace std::chrono_literals;

constexpr int INTERRUPTED_POLLS = 3;
constexpr auto BEFORE_INTERRUPTION = 10ms;

std::mutex noted_lock;
std::vector<std::chrono::nanoseconds> timeouts;

}  // namespace

extern "C" {

int timerfd_settime(int /*fd*/, int /*flags*/, const itimerspec* /*value*/, itimerspec* /*old*/) noexcept {
  errno = EINVAL;
  return -1;
}

int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) noexcept {
  static const auto next =
      reinterpret_cast<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>(dlsym(RTLD_NEXT, "ppoll"));
  if (timeout == nullptr) {
    return next(fds, count, timeout, mask);
  }
  const std::lock_guard<std::mutex> hold(noted_lock);
  timeouts.push_back(std::chrono::seconds(timeout->tv_sec) + std::chrono::nanoseconds(timeout->tv_nsec));
  if (timeouts.size() <= INTERRUPTED_POLLS) {
    const timespec pause{0, std::chrono::nanoseconds(BEFORE_INTERRUPTION).count()};
    nanosleep(&pause, nullptr);
    errno = EINTR;
    return -1;
  }
  return next(fds, count, timeout, mask);
}

}  // extern "C"

namespace hanoi {
namespace {

TEST(SleepWithoutTimer, ResumesAnInterruptedPollForWhatIsLeftOfTheSleep) {
  start_taking_stop_requests();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(sleep_unless_stopped(60));
  const auto slept = std::chrono::steady_clock::now() - started;

  const std::lock_guard<std::mutex> hold(noted_lock);
  ASSERT_EQ(timeouts.size(), INTERRUPTED_POLLS + 1U);
  // The whole sleep first, but for what a loaded machine (or an emulator)
  // takes to get to the poll.
  EXPECT_LE(timeouts.front(), 60ms);
  EXPECT_GT(timeouts.front(), 60ms - BEFORE_INTERRUPTION);
  for (std::size_t poll = 1; poll < timeouts.size(); ++poll) {
    EXPECT_LE(timeouts[poll], timeouts[poll - 1] - BEFORE_INTERRUPTION) << "poll " << poll + 1;
  }
  EXPECT_GE(slept, 60ms);
  // A hang guard: the sleep begun anew at each interruption would take 100 ms.
  EXPECT_LT(slept, 5s);
}

}  // namespace
}  // namespace hanoi
