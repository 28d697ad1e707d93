#include "console.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stop.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#endif

namespace hanoi {

namespace {

Written report_failure(int error) {
  std::fprintf(stderr, "hanoi: cannot write to standard output: %s\n", std::strerror(error));
  return Written::Failed;
}

}  // namespace

#ifdef _WIN32

void set_up_standard_streams() { _setmode(_fileno(stdout), _O_BINARY); }

Written print_line(std::string_view text) {
  if (stop_requested()) {
    return Written::Stopped;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (std::ferror(stdout) != 0) {
    const int error = errno;
    std::clearerr(stdout);
    // A write that the stop request cancelled.
    if (stop_requested()) {
      return Written::Stopped;
    }
    return report_failure(error);
  }
  return Written::Out;
}

#else

void set_up_standard_streams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free number, which is this one, as the lower ones are open.
      static_cast<void>(open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY));
    }
  }
}

// Straight to the descriptor, in pieces that a pipe with room takes whole, so
// that a write never blocks where the stop request cannot wake it.
Written print_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  for (std::string_view left = line; !left.empty();) {
    if (!wait_writable_unless_stopped(STDOUT_FILENO)) {
      return Written::Stopped;
    }
    const ssize_t written = write(STDOUT_FILENO, left.data(), std::min<std::size_t>(left.size(), PIPE_BUF));
    const int error = errno;
    if (written >= 0) {
      left.remove_prefix(static_cast<std::size_t>(written));
    } else if (error == EPIPE && take_closed_pipe_as_stop()) {
      return Written::Stopped;
    } else if (error != EINTR && error != EAGAIN) {
      return report_failure(error);
    }
  }
  return Written::Out;
}

#endif

}  // namespace hanoi
