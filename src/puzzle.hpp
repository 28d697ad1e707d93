// One run of the puzzle: every move printed and then sounded before the next.
#pragma once

#include <cstdint>
#include <optional>

#include "audio/output.hpp"
#include "pace.hpp"
#include "run_outcome.hpp"
#include "tower_moves.hpp"

namespace hanoi {

struct PuzzleRun {
  // Where the run's sound goes: the audio output, and the clock that the
  // waits between the moves pass on, which sets a live run apart from a
  // render.
  RunOutput& output;

  // The peg that is neither `a` nor `b`, or 0 when they are not two different
  // pegs out of 1, 2 and 3.
  [[nodiscard]] static Peg third_peg(Peg a, Peg b) { return spare_peg(a, b); }

  // Moves a tower of `count` discs, sizes `smallest` to `largest`, from peg
  // `from` to peg `to`: every move is printed, then sounded, before the next
  // one is worked out. Returns early when the clock says to end the run, a
  // line does not get out or a tone fails. Throws std::invalid_argument unless `largest` - `smallest` + 1
  // = `count`, counted in 32 bits as a tower of 0 discs from disc 1 has it.
  [[nodiscard]] RunOutcome move_tower(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest,
                                      std::uint32_t largest) const;

  // Plays the tone of one move and waits for it and its gap. A tone that
  // cannot start writes the failure line and ends the run: ToneFailed, or as
  // the line's own end has it when that line does not get out.
  [[nodiscard]] std::optional<RunOutcome> sound_move(float frequency, std::uint32_t duration) const;
};

}  // namespace hanoi
