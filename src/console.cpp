#include "console.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hanoi {

void print_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (std::ferror(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "hanoi: cannot write to standard output: %s\n", std::strerror(error));
    std::_Exit(EXIT_OUTPUT_FAILED);
  }
}

void exit_now(int status) {
  std::fflush(stdout);
  std::_Exit(status);
}

}  // namespace hanoi
