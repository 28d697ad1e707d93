// How the program waits on a descriptor on POSIX systems: until it is ready,
// or a wake-up of the waiter's own, a stop request or a deadline ends the wait
// first. Every wait on a descriptor, of any thread, goes through wait_on(), so
// that none blocks where a stop request or a wake-up cannot end it.
#pragma once

#include <poll.h>
#include <time.h>  // NOLINT(modernize-deprecated-headers): timespec is POSIX's

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "written.hpp"

namespace hanoi {

// An eventfd that ends the waits that watch it from when it is raised until it
// is cleared. Made once and never closed, so that the stop thread or a signal
// handler can raise it whenever it comes.
class WakeUp {
 public:
  // False where the system will not make it; one made already stays.
  [[nodiscard]] bool make();
  // Safe in a signal handler.
  void raise() const;
  void clear() const;

  [[nodiscard]] int descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
};

// One wait: for `descriptor` (none where it is -1) to be ready for `events`,
// unless `woken_by` is raised, a stop request comes (where `stops`) or the
// deadline passes (where there is one) first.
struct Wait {
  int descriptor = -1;
  short events = POLLIN;
  const WakeUp* woken_by = nullptr;
  bool stops = false;
  std::optional<std::chrono::steady_clock::time_point> deadline{};
};

// What ended a wait, the first of them that holds where several do.
enum class Waited : std::uint8_t {
  Stopped,   // a stop request has come, and the wait `stops`
  WokenUp,   // its wake-up is raised
  HungUp,    // the descriptor hung up or failed: the next call on it says how
  Ready,     // it is ready for the events
  TimedOut,  // the deadline passed
  Failed,    // the wait itself failed
};

// Waits as `wait` says, a wait that a signal interrupts resumed until its
// deadline. Safe in a signal handler, on any thread: it uses only ppoll and
// the monotonic clock.
[[nodiscard]] Waited wait_on(const Wait& wait);

// Waits until `fd` can take a write of up to PIPE_BUF bytes without blocking,
// unless a stop request comes first or is there already, `woken_by` (where
// given) is raised, or `deadline` passes: false when a stop request came. An
// error of the wait is left for the write to meet.
[[nodiscard]] bool wait_writable_unless_stopped(
    int fd, const WakeUp* woken_by = nullptr,
    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// Writes all `count` bytes at `bytes` into `descriptor`, however many calls
// that takes, in pieces that a pipe with room takes whole, so that a write
// never blocks where a stop request cannot wake it: Out; Stopped where a stop
// request came first, or a pipe whose reader has gone made one
// (take_closed_pipe_as_stop); Failed with the system's error number in
// `error`.
[[nodiscard]] Written write_unless_stopped(int descriptor, const void* bytes, std::size_t count, int& error);

// What is left until `deadline`, none where it has passed, as the system's
// waits take it.
[[nodiscard]] timespec time_left_until(std::chrono::steady_clock::time_point deadline);

}  // namespace hanoi
