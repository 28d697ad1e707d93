// What the POSIX side of the stop requests offers the writes of standard
// output beside stop.hpp: a write never blocks where a stop request cannot
// wake it, and a closed pipe is a stop request of its own.
#pragma once

#include <time.h>  // NOLINT(modernize-deprecated-headers): timespec is POSIX's

namespace hanoi {

// Waits until the descriptor `fd` can take a write of up to PIPE_BUF bytes
// without blocking, unless a stop request comes first or is there already,
// `woken_by` (a descriptor, where it is not -1) is readable, or `most`
// passes (where it is not null). False when a stop request came.
[[nodiscard]] bool wait_writable_unless_stopped(int fd, int woken_by = -1, const timespec* most = nullptr);

// After a write that failed with EPIPE: whether the closed pipe is a stop
// request, as it is unless SIGPIPE was ignored from the start. The SIGPIPE
// that the write raised stays pending on the thread that wrote, out of the
// stop thread's reach, so this hands it over and returns once a stop request
// (that one, or an earlier) has been recorded.
[[nodiscard]] bool take_closed_pipe_as_stop();

}  // namespace hanoi
