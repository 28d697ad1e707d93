#include "view/peg_state.hpp"

#include <algorithm>
#include <bit>

namespace hanoi {

namespace {

constexpr Peg FIRST_PEG = 1;
constexpr Peg LAST_PEG = 3;

std::uint32_t movable_discs(std::uint32_t count) { return std::min(count, PegState::MOVABLE_DISCS); }

std::uint64_t bit_of(std::uint32_t disc) { return std::uint64_t{1} << (disc - 1); }

// Move `number` (from 1, at most the run's last) of the run, as the move
// generator makes it.
Move move_number(std::uint32_t count, std::uint64_t number) {
  return TowerMoves(count, FIRST_PEG, LAST_PEG, 1, number - 1).next().value_or(Move{});
}

// The last move of disc index `d` among the first `moves_made`, or 0 where it
// has not moved. Disc index d moves at moves 2^d, 3 * 2^d, 5 * 2^d and so on,
// so it has moved (moves_made / 2^d + 1) / 2 times.
std::uint64_t last_move_of(std::uint32_t d, std::uint64_t moves_made) {
  const std::uint64_t halves = moves_made >> d;
  const std::uint64_t times = (halves >> 1U) + (halves & 1U);
  // 2^d (2 times - 1), which is at most moves_made, however the doubling wraps.
  return times == 0 ? 0 : ((times << 1U) - 1) << d;
}

}  // namespace

std::uint32_t DiscsFromTop::top() const {
  return movable_ != 0 ? static_cast<std::uint32_t>(std::countr_zero(movable_)) + 1 : next_unmoved_;
}

void DiscsFromTop::pop() {
  if (movable_ != 0) {
    movable_ &= movable_ - 1;
  } else if (unmoved_left_ != 0) {
    ++next_unmoved_;
    --unmoved_left_;
  }
}

PegState::PegState(std::uint32_t count, std::uint64_t moves_made)
    : count_(count),
      moves_made_(std::min(moves_made, number_of_moves(count))) {
  for (std::uint32_t disc = 1; disc <= movable_discs(count); ++disc) {
    const std::uint64_t last = last_move_of(disc - 1, moves_made_);
    const Peg peg = last == 0 ? FIRST_PEG : move_number(count, last).to;
    movable_on_.at(peg - 1U) |= bit_of(disc);
  }
  if (moves_made_ != 0) {
    last_move_ = move_number(count, moves_made_);
  }
}

void PegState::make(const Move& move) {
  movable_on_.at(move.from - 1U) &= ~bit_of(move.disc);
  movable_on_.at(move.to - 1U) |= bit_of(move.disc);
  ++moves_made_;
  last_move_ = move;
}

std::uint32_t PegState::count_on(Peg peg) const {
  const auto movable = static_cast<std::uint32_t>(std::popcount(movable_on_.at(peg - 1U)));
  return peg == FIRST_PEG ? movable + (count_ - movable_discs(count_)) : movable;
}

DiscsFromTop PegState::from_top(Peg peg) const {
  const std::uint32_t unmoved = peg == FIRST_PEG ? count_ - movable_discs(count_) : 0;
  return {movable_on_.at(peg - 1U), movable_discs(count_) + 1, unmoved};
}

}  // namespace hanoi
