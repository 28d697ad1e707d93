/*
 * Checks how the spare peg is found for a pair of pegs, and that moving a tower with arguments
 * that do not fit together throws std::invalid_argument.
 */
#include "puzzle.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <vector>

namespace hanoi {
namespace {

TEST(ThirdPeg, NamesThePegThatIsNeitherOfTwoAndZeroForAnyOtherPair) {
  // For two different pegs from 1 to 3 the third is 6 - a - b, such as 6 - 1 - 3 = 2.
  const std::vector<std::tuple<Peg, Peg, Peg>> table{
      {1, 2, 3}, {2, 1, 3}, {1, 3, 2}, {3, 1, 2}, {2, 3, 1}, {3, 2, 1}, {2, 2, 0}, {1, 4, 0}, {0, 0, 0}};
  for (const auto& [a, b, third] : table) {
    EXPECT_EQ(PuzzleRun::third_peg(a, b), third) << int{a} << ", " << int{b};
  }
}

// The check comes before anything is printed or played, so no audio is needed.
TEST(MoveTower, RefusesDiscsThatAreNotATowerOfTheCount) {
  RunOutput no_audio{AudioContext{nullptr}};
  const PuzzleRun run{no_audio};
  EXPECT_THROW(static_cast<void>(run.move_tower(3, 1, 3, 1, 4)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(run.move_tower(1, 1, 3, 2, 1)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(run.move_tower(0, 1, 3, 1, 1)), std::invalid_argument);
}

}  // namespace
}  // namespace hanoi
