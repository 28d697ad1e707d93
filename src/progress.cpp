#include "progress.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "console.hpp"
#include "tower_moves.hpp"
#include "words.hpp"

namespace hanoi {

namespace {

constexpr std::chrono::milliseconds REDRAW_INTERVAL{100};
// The largest double below 2^64, a time left that a 64-bit count still holds.
constexpr double MOST_MILLISECONDS = 18'446'744'073'709'549'568.0;

}  // namespace

ProgressLine::ProgressLine(std::uint32_t discs, MoveRange range, std::uint32_t move_ms)
    : shown_(watched_apart_from_the_moves()),
      made_before_(range.made_before()),
      moves_(moves_in(discs, range)),
      moves_text_(number_of_moves_text(discs)),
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
  // At most what 64 bits count, which a run of sixty-odd discs passes.
  const double left = std::min(elapsed * std::max(total_ms - done_ms, 0.0) / done_ms, MOST_MILLISECONDS);
  const std::string line = render_status(made_before_ + move, moves_text_, rendered_ms, static_cast<std::uint64_t>(left));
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
