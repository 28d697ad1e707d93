#include "progress.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "console.hpp"
#include "words.hpp"

namespace hanoi {

namespace {

constexpr std::chrono::milliseconds REDRAW_INTERVAL{100};

}  // namespace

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
  const std::string line = render_status(move, moves_, rendered_ms, left_ms);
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
