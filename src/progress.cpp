#include "progress.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hanoi {

namespace {

constexpr std::chrono::milliseconds REDRAW_INTERVAL{100};

// Whether standard error is a terminal that standard output is not: a run
// whose lines go to a file or a pipe, watched on the terminal.
bool watched_apart_from_the_moves() {
#ifdef _WIN32
  return _isatty(2) != 0 && _isatty(1) == 0;
#else
  if (isatty(STDERR_FILENO) == 0) {
    return false;
  }
  struct stat output {};
  struct stat error {};
  if (isatty(STDOUT_FILENO) == 0 || fstat(STDOUT_FILENO, &output) != 0 || fstat(STDERR_FILENO, &error) != 0) {
    return true;
  }
  return output.st_dev != error.st_dev || output.st_ino != error.st_ino;
#endif
}

}  // namespace

std::string clock_time(std::uint64_t milliseconds) {
  const std::uint64_t seconds = milliseconds / 1000;
  std::string text(32, '\0');
  const int length = seconds >= 3600
                         ? std::snprintf(text.data(), text.size(), "%llu:%02llu:%02llu",
                                         static_cast<unsigned long long>(seconds / 3600),
                                         static_cast<unsigned long long>(seconds / 60 % 60),
                                         static_cast<unsigned long long>(seconds % 60))
                         : std::snprintf(text.data(), text.size(), "%llu:%02llu",
                                         static_cast<unsigned long long>(seconds / 60),
                                         static_cast<unsigned long long>(seconds % 60));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

ProgressLine::ProgressLine(std::uint64_t moves, std::uint32_t move_ms)
    : shown_(watched_apart_from_the_moves()),
      moves_(moves),
      move_ms_(move_ms),
      started_(std::chrono::steady_clock::now()) {}

void ProgressLine::show(std::uint64_t rendered_ms) {
  if (!shown_ || rendered_ms == 0) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (width_ != 0 && now - drawn_ < REDRAW_INTERVAL) {
    return;
  }
  drawn_ = now;
  // The moves whose tone has begun, and the time left at the pace so far.
  const std::uint64_t move = std::min(moves_, (rendered_ms + move_ms_ - 1) / move_ms_);
  const double total_ms = static_cast<double>(moves_) * static_cast<double>(move_ms_);
  const auto done_ms = static_cast<double>(rendered_ms);
  const auto elapsed = std::chrono::duration<double, std::milli>(now - started_).count();
  const auto left_ms = static_cast<std::uint64_t>(elapsed * std::max(total_ms - done_ms, 0.0) / done_ms);
  const std::string line = "hanoi: move " + std::to_string(move) + " of " + std::to_string(moves_) + ", " +
                           clock_time(rendered_ms) + " of sound rendered, " + clock_time(left_ms) + " left";
  // Spaces over what is left of a longer line before.
  const std::string padding(width_ > line.size() ? width_ - line.size() : 0, ' ');
  std::fprintf(stderr, "\r%s%s", line.c_str(), padding.c_str());
  std::fflush(stderr);
  width_ = line.size();
}

void ProgressLine::erase() {
  if (width_ == 0) {
    return;
  }
  std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(stderr);
  width_ = 0;
}

}  // namespace hanoi
