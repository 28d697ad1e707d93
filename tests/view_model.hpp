// The pegs of a tower as stacks of discs, moved one move at a time by the
// move generator: what the tests of the terminal view hold its state and its
// frames against.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tower_moves.hpp"

namespace hanoi::testing {

class TowerModel {
 public:
  // A tower of `count` discs on peg 1. Only the smallest 64 are kept one by
  // one; the larger ones, which no run gets to move, are counted under them.
  explicit TowerModel(std::uint32_t count) : count_(count), kept_(std::min(count, 64U)) {
    for (std::uint32_t disc = kept_; disc >= 1; --disc) {
      stacks_[0].push_back(disc);
    }
  }

  // After the first `moves` moves of the generator.
  static TowerModel after(std::uint32_t count, std::uint64_t moves) {
    TowerModel model(count);
    TowerMoves generator(count, 1, 3, 1);
    for (std::uint64_t made = 0; made < moves; ++made) {
      model.apply(*generator.next());
    }
    return model;
  }

  // After move 2^top - 1, by the rule of the recursive solution: its top
  // `top` discs on the target where `count` - `top` is even, on the spare
  // where it is odd.
  static TowerModel after_top_moved(std::uint32_t count, std::uint32_t top) {
    TowerModel model(count);
    auto& from = model.stacks_[0];
    auto& onto = model.stacks_[(count - top) % 2 == 0 ? 2 : 1];
    onto.assign(from.end() - top, from.end());
    from.resize(from.size() - top);
    return model;
  }

  // Moves the top disc of one peg onto another, which must be a legal move
  // of the disc it names.
  void apply(const Move& move) {
    auto& from = stacks_.at(move.from - 1U);
    auto& to = stacks_.at(move.to - 1U);
    if (from.empty() || from.back() != move.disc || (!to.empty() && to.back() < move.disc)) {
      throw std::logic_error("not a legal move");
    }
    from.pop_back();
    to.push_back(move.disc);
  }

  [[nodiscard]] std::uint32_t count_on(Peg peg) const {
    const auto kept = static_cast<std::uint32_t>(stacks_.at(peg - 1U).size());
    return peg == 1 ? kept + (count_ - kept_) : kept;
  }

  // The first `at_most` discs of the peg, from the top down.
  [[nodiscard]] std::vector<std::uint32_t> top_discs(Peg peg, std::size_t at_most) const {
    const auto& stack = stacks_.at(peg - 1U);
    std::vector<std::uint32_t> discs(stack.rbegin(), stack.rend());
    for (std::uint32_t disc = kept_ + 1; peg == 1 && disc <= count_ && discs.size() < at_most; ++disc) {
      discs.push_back(disc);
    }
    discs.resize(std::min(discs.size(), at_most));
    return discs;
  }

 private:
  std::uint32_t count_;
  std::uint32_t kept_;
  std::array<std::vector<std::uint32_t>, 3> stacks_;  // each from the bottom up
};

}  // namespace hanoi::testing
