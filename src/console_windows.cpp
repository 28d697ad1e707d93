// Standard output on Windows: through the C runtime's stream, whose blocked
// write a stop request cancels (CancelSynchronousIo).
#include "console.hpp"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

#include "stop.hpp"
#include "words.hpp"

namespace hanoi {

namespace {

// Whether the run's lines go to standard error rather than standard output.
bool& lines_to_standard_error() {
  static bool to_standard_error = false;
  return to_standard_error;
}

std::FILE* lines_stream() { return lines_to_standard_error() ? stderr : stdout; }

}  // namespace

void set_up_standard_streams() { _setmode(_fileno(stdout), _O_BINARY); }

Written print_line(std::string_view text) {
  if (stop_requested()) {
    return Written::Stopped;
  }
  std::FILE* const stream = lines_stream();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
  if (std::ferror(stream) != 0) {
    const int error = errno;
    std::clearerr(stream);
    // A write that the stop request cancelled.
    if (stop_requested()) {
      return Written::Stopped;
    }
    report_unwritable_output(error);
    return Written::Failed;
  }
  return Written::Out;
}

void send_lines_to_standard_error() { lines_to_standard_error() = true; }

bool watched_apart_from_the_moves() { return !lines_to_standard_error() && _isatty(2) != 0 && _isatty(1) == 0; }

}  // namespace hanoi
