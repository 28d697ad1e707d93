// What the POSIX side of the stop requests offers the writes of standard
// output beside stop.hpp: a write never blocks where a stop request cannot
// wake it, and a closed pipe is a stop request of its own.
#pragma once

namespace hanoi {

// Waits until the descriptor `fd` can take a write of up to PIPE_BUF bytes
// without blocking, unless a stop request comes first or is there already.
// False when one did.
[[nodiscard]] bool wait_writable_unless_stopped(int fd);

// After a write that failed with EPIPE: whether the closed pipe is a stop
// request, as it is unless SIGPIPE was ignored from the start. The SIGPIPE
// that the write raised stays pending on the thread that wrote, out of the
// stop thread's reach, so this hands it over and returns once a stop request
// (that one, or an earlier) has been recorded.
[[nodiscard]] bool take_closed_pipe_as_stop();

}  // namespace hanoi
