#include "view/peg_state.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "unit/view_model.hpp"

namespace hanoi {
namespace {

using testing::TowerModel;

constexpr std::uint64_t LAST = std::numeric_limits<std::uint64_t>::max();

// Every peg of `state` holds the discs of the model, from the top down (the
// first `at_most` of them).
void expect_same_pegs(const PegState& state, const TowerModel& model, std::size_t at_most = 200) {
  for (Peg peg = 1; peg <= 3; ++peg) {
    EXPECT_EQ(state.count_on(peg), model.count_on(peg)) << "peg " << int{peg};
    std::vector<std::uint32_t> shown;
    for (DiscsFromTop discs = state.from_top(peg); !discs.empty() && shown.size() < at_most; discs.pop()) {
      shown.push_back(discs.top());
    }
    EXPECT_EQ(shown, model.top_discs(peg, at_most)) << "peg " << int{peg};
  }
}

TEST(PegState, MadeMoveByMoveAsTheGeneratorGivesThemAgreesWithAStateWorkedOutAtOnce) {
  for (std::uint32_t count = 1; count <= 10; ++count) {
    PegState stepped(count);
    TowerModel model(count);
    TowerMoves moves(count, 1, 3, 1);
    for (std::uint64_t made = 1; made <= number_of_moves(count); ++made) {
      const auto move = moves.next();
      ASSERT_TRUE(move) << count << " discs, move " << made;
      stepped.make(*move);
      ASSERT_EQ(stepped.last_move(), move);
      model.apply(*move);
      const PegState at_once(count, made);
      ASSERT_EQ(at_once.moves_made(), made);
      ASSERT_EQ(at_once.last_move(), move);
      expect_same_pegs(stepped, model);
      expect_same_pegs(at_once, model);
      if (::testing::Test::HasFailure()) {
        FAIL() << count << " discs, after move " << made;
      }
    }
    EXPECT_EQ(stepped.moves_made(), number_of_moves(count));
    expect_same_pegs(stepped, model);
  }
}

// After move 2^m - 1 the top m discs stand together on the target, or on the
// spare where the tower's count differs from m by an odd number, and every
// other disc is on peg 1: a rule of its own, which holds up to the last move
// that a counter holds.
TEST(PegState, AfterTwoToTheMMinusOneMovesTheTopMDiscsStandOnOnePeg) {
  for (const std::uint32_t count : {20U, 64U, 65U, 100U, 4294967295U}) {
    for (const std::uint32_t top : {1U, 5U, 20U, 32U, 63U, 64U}) {
      if (top > count) {
        continue;
      }
      const std::uint64_t made = top == 64 ? LAST : (std::uint64_t{1} << top) - 1;
      const PegState state(count, made);
      expect_same_pegs(state, TowerModel::after_top_moved(count, top));
      ASSERT_TRUE(state.last_move());
      EXPECT_EQ(state.last_move()->disc, 1U);
      if (::testing::Test::HasFailure()) {
        FAIL() << count << " discs, after move 2^" << top << " - 1";
      }
    }
  }
}

// Where the counter's bits run out: worked out at once there, then made move
// by move as the generator started there gives them, the state agrees with
// one worked out at once.
TEST(PegState, StartedLateAndMadeMoveByMoveAgreesWithAStateWorkedOutAtOnce) {
  const std::vector<std::uint64_t> starts{(std::uint64_t{1} << 32) - 3, (std::uint64_t{1} << 63) - 3, LAST - 4};
  for (const std::uint32_t count : {64U, 65U, 4294967295U}) {
    for (const std::uint64_t start : starts) {
      PegState stepped(count, start);
      TowerMoves moves(count, 1, 3, 1, start);
      for (std::uint64_t made = start + 1; made != start + 5; ++made) {
        const auto move = moves.next();
        ASSERT_TRUE(move) << count << " discs, move " << made;
        stepped.make(*move);
        const PegState at_once(count, made);
        for (Peg peg = 1; peg <= 3; ++peg) {
          EXPECT_EQ(stepped.count_on(peg), at_once.count_on(peg));
          EXPECT_EQ(stepped.from_top(peg).empty() ? 0 : stepped.from_top(peg).top(),
                    at_once.from_top(peg).empty() ? 0 : at_once.from_top(peg).top());
        }
        EXPECT_EQ(at_once.last_move(), move);
      }
    }
  }
}

TEST(PegState, TheTowerAsItStandsBeforeTheFirstMoveAndAfterTheLast) {
  const PegState start(4294967295U);
  EXPECT_EQ(start.count_on(1), 4294967295U);
  EXPECT_EQ(start.from_top(1).top(), 1U);
  EXPECT_TRUE(start.from_top(2).empty());
  EXPECT_EQ(start.last_move(), std::nullopt);

  const PegState past_the_end(3, 100);
  EXPECT_EQ(past_the_end.moves_made(), 7U);
  EXPECT_EQ(past_the_end.count_on(3), 3U);

  const PegState none(0);
  EXPECT_TRUE(none.from_top(1).empty());
  EXPECT_EQ(none.count_on(1), 0U);
}

TEST(DiscsFromTop, GoesOnFromTheMovableDiscsToThoseUnderThem) {
  DiscsFromTop discs(0b1010, 65, 2);
  std::vector<std::uint32_t> seen;
  for (; !discs.empty(); discs.pop()) {
    seen.push_back(discs.top());
  }
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{2, 4, 65, 66}));
}

}  // namespace
}  // namespace hanoi
