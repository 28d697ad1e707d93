// Standard output on POSIX systems: straight to the descriptor, so that a stop
// request can wake a write that would block.
#include "console.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "waits_posix.hpp"
#include "words.hpp"

namespace hanoi {

namespace {

// The descriptor that the run's lines go to.
int& lines_descriptor() {
  static int descriptor = STDOUT_FILENO;
  return descriptor;
}

}  // namespace

void set_up_standard_streams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free number, which is this one, as the lower ones are open.
      static_cast<void>(open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY));
    }
  }
}

// Straight to the descriptor, so that a write never blocks where the stop
// request cannot wake it.
Written print_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  int error = 0;
  const Written written = write_unless_stopped(lines_descriptor(), line.data(), line.size(), error);
  if (written == Written::Failed) {
    report_unwritable_output(error);
  }
  return written;
}

void send_lines_to_standard_error() { lines_descriptor() = STDERR_FILENO; }

bool watched_apart_from_the_moves() {
  if (lines_descriptor() == STDERR_FILENO || isatty(STDERR_FILENO) == 0) {
    return false;
  }
  struct stat output {};
  struct stat error {};
  if (isatty(STDOUT_FILENO) == 0 || fstat(STDOUT_FILENO, &output) != 0 || fstat(STDERR_FILENO, &error) != 0) {
    return true;
  }
  return output.st_dev != error.st_dev || output.st_ino != error.st_ino;
}

}  // namespace hanoi
