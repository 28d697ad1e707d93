// The waits' rules: only the main thread sleeps, and a wait on a descriptor
// says what ended it, the first that holds where several do, on real pipes and
// eventfds.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "waits.hpp"
#include "waits_posix.hpp"

namespace hanoi {
namespace {

using namespace std::chrono_literals;

TEST(MainThreadSleeps, ASleepOnAnotherThreadEndsTheProcessNamingTheFault) {
  // The block runs in a child process, so the death leaves the test program running, and the text
  // is matched as a pattern against what the child wrote on standard error.
  EXPECT_DEATH(
      {
        std::thread other([] { static_cast<void>(sleep_unless_stopped(1)); });
        other.join();
      },
      "hanoi: sleep_unless_stopped on a thread other than the main one: only the main thread sleeps");
}

TEST(MainThreadSleeps, TheMainThreadSleepsWhileOthersRun) {
  // This thread sleeps through the standard library, which the main-thread rule does not cover,
  // and for 20 ms, so that it normally outlasts the main thread's 1 ms.
  std::thread other([] { std::this_thread::sleep_for(20ms); });
  EXPECT_TRUE(sleep_unless_stopped(1));
  other.join();
}

// A pipe whose write end never blocks, filled or not, its reader kept or
// closed.
class Pipe {
 public:
  Pipe() {
    // A fatal assertion cannot stand in a constructor. If the call fails, both ends stay -1 and
    // the destructor closes nothing.
    EXPECT_EQ(pipe2(ends_.data(), O_NONBLOCK | O_CLOEXEC), 0);
  }
  // The destructor closes the descriptors, so a copy would close them a second time.
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  Pipe(Pipe&&) = delete;
  Pipe& operator=(Pipe&&) = delete;
  ~Pipe() {
    for (const int end : ends_) {
      if (end >= 0) {
        close(end);
      }
    }
  }

  void fill() const {
    const std::vector<char> bytes(1 << 16, 'x');
    // A partial write still counts as progress; the loop ends once the full pipe refuses a write
    // with -1, which a blocking end would never return.
    while (write(ends_[1], bytes.data(), bytes.size()) > 0) {
    }
  }
  // The -1 left behind keeps the destructor from closing a number that may by then belong to
  // another descriptor.
  void close_reader() { close(std::exchange(ends_[0], -1)); }
  [[nodiscard]] int writer() const { return ends_[1]; }

 private:
  std::array<int, 2> ends_{-1, -1};
};

// The three flags are set up before the wait begins, so several reasons to end it can hold at
// once.
struct WaitCase {
  std::string name;
  bool full;
  bool reader_closed;
  bool woken;
  Waited expected;
};

class WaitOnAPipe : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitOnAPipe, SaysWhatEndedIt) {
  const WaitCase& given = GetParam();
  Pipe pipe;
  // Filling comes first: a write to a pipe without its reader raises SIGPIPE, which by default
  // ends the process.
  if (given.full) {
    pipe.fill();
  }
  if (given.reader_closed) {
    pipe.close_reader();
  }
  WakeUp wake;
  ASSERT_TRUE(wake.make());
  if (given.woken) {
    wake.raise();
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(wait_on({.descriptor = pipe.writer(),
                     .events = POLLOUT,
                     .woken_by = &wake,
                     .deadline = std::chrono::steady_clock::now() + 20ms}),
            given.expected);
  // A hang guard.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitOnAPipe,
    ::testing::Values(WaitCase{"WithRoom", false, false, false, Waited::Ready},
                      WaitCase{"FullUntilTheDeadline", true, false, false, Waited::TimedOut},
                      WaitCase{"WithoutItsReader", true, true, false, Waited::HungUp},
                      WaitCase{"WokenUpBeforeItsRoom", false, false, true, Waited::WokenUp},
                      WaitCase{"WokenUpBeforeItsReaderGone", true, true, true, Waited::WokenUp}),
    [](const ::testing::TestParamInfo<WaitCase>& test) { return test.param.name; });

TEST(WakeUp, EndsTheWaitsUntilItIsCleared) {
  Pipe pipe;
  pipe.fill();
  WakeUp wake;
  ASSERT_TRUE(wake.make());
  wake.raise();
  const Wait full_pipe{.descriptor = pipe.writer(), .events = POLLOUT, .woken_by = &wake, .deadline = {}};
  EXPECT_EQ(wait_on(full_pipe), Waited::WokenUp);
  // The second wait shows that the first did not use up the wake-up.
  EXPECT_EQ(wait_on(full_pipe), Waited::WokenUp);
  wake.clear();
  // With the wake-up cleared, the pipe full and its reader open, only a deadline can end this
  // wait.
  Wait until_soon = full_pipe;
  until_soon.deadline = std::chrono::steady_clock::now() + 10ms;
  EXPECT_EQ(wait_on(until_soon), Waited::TimedOut);
}

}  // namespace
}  // namespace hanoi
