#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "audio/internal/stream_target.hpp"
#include "stop.hpp"

namespace hanoi {

namespace {

// The most that one _write takes.
constexpr std::size_t MOST_BYTES = 1U << 16U;

}  // namespace

// Standard output is in binary mode from the start (set_up_standard_streams).
std::expected<int, int> open_stream_target(const std::string& path) {
  if (path == "-") {
    return _fileno(stdout);
  }
  const int descriptor = _open(path.c_str(), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    return std::unexpected(errno);
  }
  return descriptor;
}

// A write that blocks is cancelled by the stop request (CancelSynchronousIo).
Written write_to_stream(int descriptor, const unsigned char* bytes, std::size_t count, int& error) {
  while (count > 0) {
    if (stop_requested()) {
      return Written::Stopped;
    }
    const int written = _write(descriptor, bytes, static_cast<unsigned>(std::min(count, MOST_BYTES)));
    if (written < 0) {
      error = errno;
      return stop_requested() ? Written::Stopped : Written::Failed;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return Written::Out;
}

int close_stream_target(int descriptor) {
  if (descriptor == _fileno(stdout)) {
    return 0;
  }
  return _close(descriptor) == 0 ? 0 : errno;
}

}  // namespace hanoi
