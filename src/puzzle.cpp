#include "puzzle.hpp"

#include <expected>
#include <optional>

#include "console.hpp"
#include "tones.hpp"

namespace hanoi {

namespace {

// Shows the move, then sounds it at `pace`, or at the new pace that the show
// gives it; doing neither where the output says to end the run first.
std::optional<RunOutcome> make_move(const PuzzleRun& run, const Move& move, MoveLineBuffer& line, Pace& pace) {
  // The clock stood still while the run was held.
  if (run.show.hold()) {
    run.output.start_beat_afresh();
  }
  // A new pace goes on from the beat that the last move ended on: no tone
  // comes before the last one's gap is over.
  if (const std::optional<Pace> changed = run.show.new_pace()) {
    pace = *changed;
  }
  // A request that came during the last tone, the set-up or the hold, or a
  // file that could not be written: no further line.
  if (const auto end = run.output.must_end()) {
    return end;
  }
  // A line that did not get out, as into a closed pipe: no tone for it.
  if (const auto ended = end_of(run.show.move_line(format_move_line(line, move)))) {
    return ended;
  }
  return run.sound_move(tone_of(move, pace, run.spatial));
}

}  // namespace

RunOutcome PuzzleRun::move_tower(std::uint32_t discs) const {
  MoveLineBuffer line;
  TowerMoves tower(discs, 1, 3, 1, moves.made_before());
  tower.stop_after(moves.last);
  Pace pace_now = pace;
  for (;;) {
    const std::optional<Move> move = tower.next();
    if (!move) {
      break;
    }
    if (const auto ended = make_move(*this, *move, line, pace_now)) {
      return *ended;
    }
  }
  // The last tone's wait may have been cut short too.
  return output.must_end().value_or(RunOutcome::Complete);
}

std::optional<RunOutcome> PuzzleRun::sound_move(const Tone& tone) const {
  std::expected<void, AudioError> sounded = output.play(tone);
  if (sounded) {
    sounded = output.wait_for_next_beat();
  }
  if (sounded) {
    return std::nullopt;
  }
  return end_of(show.failure_line(failed_tone_line(sounded.error()))).value_or(RunOutcome::ToneFailed);
}

}  // namespace hanoi
