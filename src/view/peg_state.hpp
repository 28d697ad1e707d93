// Where the discs of the run's tower stand after a number of its moves: what
// the terminal view draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tower_moves.hpp"

namespace hanoi {

// The discs of one peg from the top down, as sizes 1 to the tower's count.
class DiscsFromTop {
 public:
  DiscsFromTop(std::uint64_t movable, std::uint32_t first_unmoved, std::uint32_t unmoved)
      : movable_(movable), next_unmoved_(first_unmoved), unmoved_left_(unmoved) {}

  [[nodiscard]] bool empty() const { return movable_ == 0 && unmoved_left_ == 0; }
  // The disc on top. Not to be called when empty.
  [[nodiscard]] std::uint32_t top() const;
  // Takes the disc on top off.
  void pop();

 private:
  std::uint64_t movable_;
  // The discs that never move, the 65th and larger, all on peg 1 under the
  // others: the next of them, and how many are left.
  std::uint32_t next_unmoved_;
  std::uint32_t unmoved_left_;
};

// The pegs of a tower of `count` discs that the run moves from peg 1 to
// peg 3, after `moves_made` of its moves (at most all of them), and then after
// each move it is told of.
//
// The counter of the moves holds 2^64 - 1 of them, in which only the smallest
// 64 discs move: disc 65 would first move at move 2^64. So the state is one
// bit for each of those discs on the peg it stands on, and every larger disc
// stays on peg 1 under them, whatever the count. It is worked out for any
// number of moves at once, and moved on by one move in a few operations.
class PegState {
 public:
  // The discs that can move within the moves a counter holds.
  static constexpr std::uint32_t MOVABLE_DISCS = 64;

  explicit PegState(std::uint32_t count, std::uint64_t moves_made = 0);

  [[nodiscard]] std::uint32_t disc_count() const { return count_; }
  [[nodiscard]] std::uint64_t moves_made() const { return moves_made_; }
  // The move that made this state; nothing before the first.
  [[nodiscard]] const std::optional<Move>& last_move() const { return last_move_; }

  // Makes `move`, the run's next one: its disc goes from its peg to the
  // other.
  void make(const Move& move);

  // How many discs stand on `peg`, 1 to 3.
  [[nodiscard]] std::uint32_t count_on(Peg peg) const;
  [[nodiscard]] DiscsFromTop from_top(Peg peg) const;

 private:
  std::uint32_t count_;
  std::uint64_t moves_made_;
  // Bit d set where disc d + 1 stands on the peg, for pegs 1 to 3.
  std::array<std::uint64_t, 3> movable_on_{};
  std::optional<Move> last_move_;
};

}  // namespace hanoi
