#include "console.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exit_status.hpp"
#include "stop.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace hanoi {

void set_up_output() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

void print_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (std::ferror(stdout) != 0) {
    const int error = errno;
    if (error == EPIPE && stop_requested()) {
      // The reader has gone, and the SIGPIPE it left stops the run in order.
      std::clearerr(stdout);
      return;
    }
    std::fprintf(stderr, "hanoi: cannot write to standard output: %s\n", std::strerror(error));
    std::_Exit(EXIT_FAILED);
  }
}

void exit_now(int status) {
  std::fflush(stdout);
  std::_Exit(status);
}

}  // namespace hanoi
