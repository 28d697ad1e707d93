#include "puzzle.hpp"

#include <optional>
#include <stdexcept>
#include <string>

#include "audio/playback.hpp"
#include "console.hpp"
#include "exit_status.hpp"
#include "stop.hpp"
#include "tones.hpp"

namespace hanoi {

namespace {

// Prints the move, then sounds it; false, doing neither, when a stop has been
// requested first.
bool make_move(const PuzzleRun& run, const Move& move, MoveLineBuffer& line) {
  // A request that came during the last tone or the set-up: no further line.
  if (stop_requested()) {
    return false;
  }
  print_line(format_move_line(line, move));
  // A line that went into a closed pipe: no tone for it either.
  if (stop_requested()) {
    return false;
  }
  run.sound_move(note_frequency(move.disc), TONE_MS);
  return true;
}

}  // namespace

void PuzzleRun::move_tower(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest,
                           std::uint32_t largest) const {
  if (largest - smallest + 1 != count) {
    throw std::invalid_argument("move_tower: the discs " + std::to_string(smallest) + " to " +
                                std::to_string(largest) + " are not a tower of " + std::to_string(count));
  }
  MoveLineBuffer line;
  TowerMoves moves(count, from, to, smallest);
  for (;;) {
    const std::optional<Move> move = moves.next();
    if (!move || !make_move(*this, *move, line)) {
      return;
    }
  }
}

void PuzzleRun::sound_move(float frequency, std::uint32_t duration) const {
  const auto played = play_tone(audio, frequency, duration);
  if (!played) {
    std::string line = "Failed to play sound: ";
    line += played.error().text();
    print_line(line);
    exit_now(EXIT_TONE_FAILED);
  }
}

}  // namespace hanoi
