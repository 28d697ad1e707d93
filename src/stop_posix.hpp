// What the POSIX stop requests give the waits and the writes beside stop.hpp:
// the wake-up that a stop request raises, and a closed pipe taken as a stop
// request of its own.
#pragma once

#include "waits_posix.hpp"

namespace hanoi {

// Raised from the first stop request or quit on, and never cleared.
[[nodiscard]] const WakeUp& stop_wake_up();

// After a write that failed with EPIPE: whether the closed pipe is a stop
// request, as it is unless SIGPIPE was ignored from the start. The SIGPIPE
// that the write raised stays pending on the thread that wrote, out of the
// stop thread's reach, so this hands it over and returns once a stop request
// (that one, or an earlier) has been recorded.
[[nodiscard]] bool take_closed_pipe_as_stop();

}  // namespace hanoi
