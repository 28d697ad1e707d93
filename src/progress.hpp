// The status line of a render: one line on standard error, redrawn in place,
// where a user watches a terminal that the move lines do not go to.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/render_progress.hpp"
#include "tower_moves.hpp"

namespace hanoi {

class ProgressLine final : public RenderProgress {
 public:
  // A line for a run of the moves `range` of a tower of `discs` discs, whose
  // moves take `move_ms` milliseconds each. It is shown only where standard error is a
  // terminal and standard output is not that same terminal, so that it never
  // comes between two move lines.
  ProgressLine(std::uint32_t discs, MoveRange range, std::uint32_t move_ms);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ProgressLine(ProgressLine&&) = delete;
  ProgressLine& operator=(ProgressLine&&) = delete;
  ~ProgressLine() override { ProgressLine::erase(); }

  // Shows how far the run's sound has come, `rendered_ms` of it: the move,
  // the total, the sound time and an estimate of the time left. At most ten
  // times a second; a call in between does nothing.
  void show(std::uint64_t rendered_ms) override;

  // Takes the line off the terminal again, leaving the cursor where it was.
  void erase() override;

 private:
  bool shown_;
  std::uint64_t made_before_;  // the moves before the first one played
  std::uint64_t moves_;        // those played, as many as 64 bits count
  std::string moves_text_;
  std::uint32_t move_ms_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point drawn_{};
  std::size_t width_ = 0;  // of the line on the terminal; 0 when there is none
};

}  // namespace hanoi
