// One run of the puzzle: every move printed and then sounded before the next.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "audio/output.hpp"
#include "console.hpp"
#include "pace.hpp"
#include "run_outcome.hpp"
#include "tower_moves.hpp"

namespace hanoi {

// Where a run shows its moves: each move line, and the failure line of a
// tone that cannot start, on standard output. A run that the terminal view
// draws (main.cpp) has the view stand in for both, and is held before a
// move while it is paused.
struct RunShow {
  std::function<Written(std::string_view line)> move_line = print_line;
  std::function<Written(std::string_view line)> failure_line = print_line;
  // Holds the run before the next move while it is paused; true where it did.
  std::function<bool()> hold = [] { return false; };
  // The pace that the run goes on at from the next move, where it was
  // changed since the last move.
  std::function<std::optional<Pace>()> new_pace = [] { return std::optional<Pace>(); };
};

struct PuzzleRun {
  // Where the run's sound goes: the audio output, and the clock that the
  // waits between the moves pass on, which sets a live run apart from a
  // render.
  RunOutput& output;
  RunShow show{};
  // How long each move takes, until show.new_pace says otherwise, and which
  // of the tower's moves are made.
  Pace pace{};
  MoveRange moves{};

  // Moves the tower of `discs` discs from peg 1 to peg 3, from the first of
  // `moves` to its last: every move is shown, then sounded, before the next
  // one is worked out; the moves before the first are taken as made. A move
  // after a hold starts the beat afresh; one at a new pace keeps to the beat,
  // which goes on at that pace from it. Returns early when the clock says to
  // end the run, a line does not get out or a tone fails.
  [[nodiscard]] RunOutcome move_tower(std::uint32_t discs) const;

  // Plays the tone of one move at `pace_of_move` and waits for it and its
  // gap. A tone that cannot start shows the failure line and ends the run:
  // ToneFailed, or as the line's own end has it when that line does not get
  // out.
  [[nodiscard]] std::optional<RunOutcome> sound_move(float frequency, Pace pace_of_move) const;
};

}  // namespace hanoi
