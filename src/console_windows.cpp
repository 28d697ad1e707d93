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
    report_unwritable_output(error);
    return Written::Failed;
  }
  return Written::Out;
}

bool watched_apart_from_the_moves() { return _isatty(2) != 0 && _isatty(1) == 0; }

}  // namespace hanoi
