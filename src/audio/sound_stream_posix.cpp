#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "audio/internal/stream_target.hpp"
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

// As the move lines are written.
Written write_to_stream(int descriptor, const unsigned char* bytes, std::size_t count, int& error) {
  return write_unless_stopped(descriptor, bytes, count, error);
}

int close_stream_target(int descriptor) {
  if (descriptor == STDOUT_FILENO) {
    return 0;
  }
  // The descriptor is released whatever close says (EINTR among it, on Linux).
  return close(descriptor) == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace hanoi
