#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "audio/internal/stream_target.hpp"
#include "stop_posix.hpp"
#include "waits_posix.hpp"

namespace hanoi {

std::expected<int, int> open_stream_target(const std::string& path) {
  if (path == "-") {
    return STDOUT_FILENO;
  }
  // A FIFO opens once a reader has it open too.
  int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  while (descriptor < 0 && errno == EINTR) {
    descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  }
  if (descriptor < 0) {
    return std::unexpected(errno);
  }
  return descriptor;
}

// In pieces that a pipe with room takes whole, as the move lines are written.
StreamWrite write_to_stream(int descriptor, const unsigned char* bytes, std::size_t count, int& error) {
  while (count > 0) {
    if (!wait_writable_unless_stopped(descriptor)) {
      return StreamWrite::Stopped;
    }
    const ssize_t written = write(descriptor, bytes, std::min<std::size_t>(count, PIPE_BUF));
    if (written >= 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
      continue;
    }
    error = errno;
    if (error == EPIPE && take_closed_pipe_as_stop()) {
      return StreamWrite::Stopped;
    }
    if (error != EINTR && error != EAGAIN) {
      return StreamWrite::Failed;
    }
  }
  return StreamWrite::Out;
}

int close_stream_target(int descriptor) {
  if (descriptor == STDOUT_FILENO) {
    return 0;
  }
  // The descriptor is released whatever close says (EINTR among it, on Linux).
  return close(descriptor) == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace hanoi
