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
#include "tones.hpp"
#include "tower_moves.hpp"
#include "written.hpp"

namespace hanoi {

// Where a run shows its moves: each move line, and the failure line of a
// tone that cannot start, on standard output. A run that the terminal view
// draws (main.cpp) has the view stand in for both, and is held before a
// move while it is paused.
struct RunShow {
  LineWriter move_line = print_line;
  LineWriter failure_line = print_line;
  // Holds the run before the next move while it is paused; true where it did.
  std::function<bool()> hold = [] { return false; };
  // The pace that the run goes on at from the next move, where it was
  // changed since the last move.
  std::function<std::optional<Pace>()> new_pace = [] { return std::optional<Pace>(); };
};

struct PuzzleRun {
  // Where the run's sound goes: a live output or a render, which each tone
  // is handed to and which keeps the run's time.
  RunOutput& output;
  RunShow show{};
  // How long each move takes, until show.new_pace says otherwise, and which
  // of the tower's moves are made.
  Pace pace{};
  MoveRange moves{};
  // Whether each tone stands at the peg its disc lands on.
  bool spatial = false;

  // Moves the tower of `discs` discs from peg 1 to peg 3, from the first of
  // `moves` to its last: every move is shown, then sounded, before the next
  // one is worked out; the moves before the first are taken as made. A move
  // after a hold starts the beat afresh; one at a new pace keeps to the beat,
  // which goes on at that pace from it. Returns early when the output says to
  // end the run, a line does not get out or a tone fails.
  [[nodiscard]] RunOutcome move_tower(std::uint32_t discs) const;

  // Plays `tone` and waits until the next beat. A tone that fails shows the
  // failure line and ends the run: ToneFailed, or as the line's own end has
  // it when that line does not get out.
  [[nodiscard]] std::optional<RunOutcome> sound_move(const Tone& tone) const;
};

}  // namespace hanoi
