// The order of the moves of the Towers of Hanoi, worked out one at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hanoi {

using Peg = std::uint8_t;

// The peg that is neither `a` nor `b`, or 0 when they are not two different
// pegs out of 1, 2 and 3.
[[nodiscard]] Peg spare_peg(Peg a, Peg b);

// The moves of a tower of `count` discs, 2^count - 1, as many as 64 bits
// count: a taller tower's are never all made.
[[nodiscard]] std::uint64_t number_of_moves(std::uint32_t count);

// The moves of a tower of `count` discs as a reader takes them in: in decimal
// where 64 bits hold them, as "2^count - 1" where they do not.
[[nodiscard]] std::string number_of_moves_text(std::uint32_t count);

// The moves of a run that are played, counted from 1: `first` to `last`, or
// to the run's end where `last` lies beyond it.
struct MoveRange {
  std::uint64_t first = 1;
  std::uint64_t last = UINT64_MAX;

  // The moves made before the first one played.
  [[nodiscard]] std::uint64_t made_before() const { return first == 0 ? 0 : first - 1; }

  friend bool operator==(const MoveRange&, const MoveRange&) = default;
};

// How many of the moves of a tower of `count` discs `range` names.
[[nodiscard]] std::uint64_t moves_in(std::uint32_t count, MoveRange range);

// How many of the moves of a tower of `count` discs come after the first
// `made`, up to move `last`.
[[nodiscard]] std::uint64_t moves_after(std::uint32_t count, std::uint64_t made, std::uint64_t last);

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
// the count. The counter holds the first 2^64 - 1 moves, all of a tower of up
// to 64 discs; a taller tower's run would take longer than the universe has
// existed to get there, at any pace.
class TowerMoves {
 public:
  // Starts after the first `moves_made` moves.
  TowerMoves(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest, std::uint64_t moves_made = 0);

  // The next move, or nothing after the last one.
  [[nodiscard]] std::optional<Move> next();

  // Ends the moves after move `last`, counted from 1, where it comes before
  // the tower's last.
  void stop_after(std::uint64_t last) { last_move_ = std::max(moves_made_, std::min(last_move_, last)); }

 private:
  std::uint32_t count_;
  std::uint32_t smallest_;
  std::uint64_t last_move_;
  std::uint64_t moves_made_;
  // The peg cycles: from, to, spare for the largest disc and every second one
  // below it; from, spare, to for the others.
  std::array<Peg, 3> via_target_;
  std::array<Peg, 3> via_spare_;
};

// "Moving disc size {}/{} from {} to {}", room enough for the largest values.
using MoveLineBuffer = std::array<char, 64>;
[[nodiscard]] std::string_view format_move_line(MoveLineBuffer& buffer, const Move& move);

}  // namespace hanoi
