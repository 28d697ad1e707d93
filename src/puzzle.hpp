// The Towers of Hanoi: the order of the moves, and the run that prints and
// sounds each of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "audio/audio_context.hpp"

namespace hanoi {

using Peg = std::uint8_t;

// Length of every move's tone, in milliseconds.
inline constexpr std::uint32_t TONE_MS = 125;

// Exit status of a run that ended because a tone could not start.
inline constexpr int EXIT_TONE_FAILED = 2;

struct Move {
  std::uint32_t disc;
  Peg from;
  Peg to;

  friend bool operator==(const Move&, const Move&) = default;
};

// The moves of the optimal solution for a tower of `count` discs, numbered
// `smallest` up to `smallest` + `count` - 1, from peg `from` to peg `to`, one at
// a time and in the order of the recursive solution. `from` and `to` are two
// different pegs out of 1, 2 and 3.
//
// Move m (counting from 1) moves the disc whose index from the smallest is the
// number of trailing zero bits of m, and every disc walks the three pegs in a
// fixed cycle whose direction depends on its parity. So the moves come from a
// counter instead of a recursion, and neither the stack nor the heap grows with
// the count.
class TowerMoves {
 public:
  TowerMoves(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest);

  // The next move, or nothing after the last one.
  std::optional<Move> next();

 private:
  std::uint32_t count_;
  std::uint32_t smallest_;
  std::uint64_t last_move_;
  std::uint64_t moves_made_ = 0;
  // The peg cycles: from, to, spare for the largest disc and every second one
  // below it; from, spare, to for the others.
  std::array<Peg, 3> via_target_;
  std::array<Peg, 3> via_spare_;
};

// "Moving disc size {}/{} from {} to {}", room enough for the largest values.
using MoveLineBuffer = std::array<char, 64>;
std::string_view format_move_line(MoveLineBuffer& buffer, const Move& move);

// One run of the puzzle on an open audio output.
struct PuzzleRun {
  const AudioContext& audio;

  // The peg that is neither `a` nor `b`, or 0 when they are not two different
  // pegs out of 1, 2 and 3.
  static Peg third_peg(Peg a, Peg b);

  // Moves a tower of `count` discs, sizes `smallest` to `largest` (so that
  // `largest` - `smallest` + 1 = `count`), from peg `from` to peg `to`: every
  // move is printed, then sounded, before the next one is worked out.
  void move_tower(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest,
                  std::uint32_t largest) const;

  // Plays the tone of one move and waits for it and its gap. A tone that
  // cannot start ends the run.
  void sound_move(float frequency, std::uint32_t duration) const;
};

}  // namespace hanoi
