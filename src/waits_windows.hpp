// How the program waits on a handle on Windows: until it is signalled, or a
// wake-up of the waiter's own, a stop request or the time given ends the wait
// first. Every wait on a handle goes through wait_on().
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace hanoi {

// An event that ends the wait that it finds, or the next one, once raised: the
// wait that it ends takes it. Made once and never closed, so that the
// console's handler can raise it whenever it comes.
class WakeUp {
 public:
  // False where the system will not make it; one made already stays.
  [[nodiscard]] bool make();
  void raise() const;

  [[nodiscard]] HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// One wait: for `handle` (none where it is null or INVALID_HANDLE_VALUE) to be
// signalled, unless `woken_by` is raised, a stop request comes (where
// `stops`) or `most` passes (where it is given) first.
struct Wait {
  HANDLE handle = nullptr;
  const WakeUp* woken_by = nullptr;
  bool stops = false;
  std::optional<std::chrono::milliseconds> most{};
};

// What ended a wait, the first of them that holds where several do.
enum class Waited : std::uint8_t {
  Stopped,   // a stop request has come, and the wait `stops`
  WokenUp,   // its wake-up was raised
  Ready,     // the handle is signalled
  TimedOut,  // `most` passed
  Failed,    // the wait itself failed
};

[[nodiscard]] Waited wait_on(const Wait& wait);

}  // namespace hanoi
