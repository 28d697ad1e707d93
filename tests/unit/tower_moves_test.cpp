#include "tower_moves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

namespace hanoi {
namespace {

// The solution as the recursion defines it, written out independently.
void recursive_moves(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest,
                     std::vector<Move>& moves) {
  if (count == 0) {
    return;
  }
  const auto spare = static_cast<Peg>(6 - from - to);
  recursive_moves(count - 1, from, spare, smallest, moves);
  moves.push_back({smallest + count - 1, from, to});
  recursive_moves(count - 1, spare, to, smallest, moves);
}

std::vector<Move> recursive_moves(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest = 1) {
  std::vector<Move> moves;
  recursive_moves(count, from, to, smallest, moves);
  return moves;
}

std::vector<Move> generated_moves(std::uint32_t count, Peg from = 1, Peg to = 3, std::uint32_t smallest = 1,
                                  std::size_t at_most = SIZE_MAX) {
  std::vector<Move> moves;
  TowerMoves tower(count, from, to, smallest);
  while (moves.size() < at_most) {
    const auto move = tower.next();
    if (!move) {
      break;
    }
    moves.push_back(*move);
  }
  return moves;
}

TEST(SparePeg, NamesThePegThatIsNeitherOfTwo) {
  const std::vector<std::tuple<Peg, Peg, Peg>> table{
      {1, 2, 3}, {2, 1, 3}, {1, 3, 2}, {3, 1, 2}, {2, 3, 1}, {3, 2, 1},
      {2, 2, 0}, {1, 1, 0}, {3, 3, 0}, {1, 4, 0}, {4, 1, 0}, {0, 1, 0},
      {0, 0, 0}, {3, 255, 0}, {255, 255, 0}};
  for (const auto& [a, b, spare] : table) {
    EXPECT_EQ(spare_peg(a, b), spare) << int{a} << ", " << int{b};
  }
}

TEST(TowerMoves, ThreeDiscs) {
  const std::vector<Move> expected{{1, 1, 3}, {2, 1, 2}, {1, 3, 2}, {3, 1, 3},
                                   {1, 2, 1}, {2, 2, 3}, {1, 1, 3}};
  EXPECT_EQ(generated_moves(3), expected);
}

TEST(TowerMoves, OneAndTwoDiscs) {
  EXPECT_EQ(generated_moves(1), (std::vector<Move>{{1, 1, 3}}));
  EXPECT_EQ(generated_moves(2), (std::vector<Move>{{1, 1, 2}, {2, 1, 3}, {1, 2, 3}}));
}

TEST(TowerMoves, NoDiscsMakeNoMove) {
  EXPECT_TRUE(generated_moves(0).empty());
  TowerMoves tower(0, 1, 3, 1);
  EXPECT_EQ(tower.next(), std::nullopt);
  EXPECT_EQ(tower.next(), std::nullopt);
}

TEST(TowerMoves, EndsAfterTheLastMove) {
  TowerMoves tower(2, 1, 3, 1);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(tower.next());
  }
  EXPECT_EQ(tower.next(), std::nullopt);
  EXPECT_EQ(tower.next(), std::nullopt);
}

TEST(TowerMoves, EightDiscs) {
  const auto moves = generated_moves(8);
  ASSERT_EQ(moves.size(), 255U);
  EXPECT_EQ(moves.front(), (Move{1, 1, 2}));
  EXPECT_EQ(moves[127], (Move{8, 1, 3}));
  EXPECT_EQ(moves.back(), (Move{1, 2, 3}));
  std::vector<std::size_t> moves_of_disc(9);
  for (const Move& move : moves) {
    ASSERT_GE(move.disc, 1U);
    ASSERT_LE(move.disc, 8U);
    ++moves_of_disc[move.disc];
  }
  for (std::uint32_t disc = 1; disc <= 8; ++disc) {
    EXPECT_EQ(moves_of_disc[disc], std::size_t{1} << (8 - disc)) << "disc " << disc;
  }
}

TEST(TowerMoves, FirstMoveGoesToTheTargetForOddCountsAndToTheSpareForEven) {
  for (std::uint32_t count = 1; count <= 12; ++count) {
    const auto first = generated_moves(count, 1, 3, 1, 1).front();
    EXPECT_EQ(first, (Move{1, 1, count % 2 == 1 ? Peg{3} : Peg{2}})) << count << " discs";
  }
}

TEST(TowerMoves, EqualsTheRecursiveSolutionForEveryPairOfPegs) {
  const std::vector<std::pair<Peg, Peg>> pegs{{1, 3}, {3, 1}, {1, 2}, {2, 1}, {2, 3}, {3, 2}};
  for (std::uint32_t count = 0; count <= 20; ++count) {
    for (const auto& [from, to] : pegs) {
      ASSERT_EQ(generated_moves(count, from, to), recursive_moves(count, from, to))
          << count << " discs from " << int{from} << " to " << int{to};
    }
  }
}

TEST(TowerMoves, NumbersTheDiscsFromTheSmallestGiven) {
  EXPECT_EQ(generated_moves(6, 2, 1, 40), recursive_moves(6, 2, 1, 40));
  EXPECT_EQ(generated_moves(3, 1, 3, 4294967293U).back(), (Move{4294967293U, 1, 3}));
  EXPECT_EQ(generated_moves(3, 1, 3, 4294967293U)[3], (Move{4294967295U, 1, 3}));
}

// The first 2^m - 1 moves of a taller tower move its top m discs onto the target
// when the two counts differ by an even number, and onto the spare otherwise.
TEST(TowerMoves, TallTowersStartWithTheSolutionOfTheirTopDiscs) {
  constexpr std::uint32_t top = 16;
  for (const std::uint32_t count : {63U, 64U, 65U, 100U, 4294967294U, 4294967295U}) {
    const Peg onto = (count - top) % 2 == 0 ? 3 : 2;
    EXPECT_EQ(generated_moves(count, 1, 3, 1, (1U << top) - 1), recursive_moves(top, 1, onto))
        << count << " discs";
  }
}

// Move m of a tower from peg 1 to peg 3 by the bitwise rule: the disc is one
// more than the trailing one bits of m - 1, and it goes from position
// (m & (m - 1)) mod 3 to ((m | (m - 1)) + 1) mod 3 of a cycle of the pegs that
// depends on the parity of the count. 128 bits, so that move 2^64 - 1 cannot
// overflow.
Move move_by_the_bitwise_rule(std::uint32_t count, std::uint64_t m) {
  __extension__ using Wide = unsigned __int128;  // GCC and clang have it, ISO C++ does not
  const Wide number = m;
  const std::array<Peg, 3> pegs = count % 2 == 1 ? std::array<Peg, 3>{1, 2, 3} : std::array<Peg, 3>{1, 3, 2};
  std::uint32_t disc = 1;
  for (Wide before = number - 1; (before & 1U) != 0; before >>= 1U) {
    ++disc;
  }
  return {disc, pegs[static_cast<std::size_t>((number & (number - 1)) % 3)],
          pegs[static_cast<std::size_t>(((number | (number - 1)) + 1) % 3)]};
}

// Around moves 2^32, 2^63 and the last a counter holds, where the counter's
// bits run out; no run gets there, so the generator starts there.
TEST(TowerMoves, StartedLateEqualsTheBitwiseRuleWhereTheCounterRunsOut) {
  constexpr std::uint64_t LAST = std::numeric_limits<std::uint64_t>::max();
  const std::vector<std::uint64_t> starts{(std::uint64_t{1} << 32) - 3, (std::uint64_t{1} << 63) - 3, LAST - 4};
  for (const std::uint32_t count : {64U, 65U}) {
    for (const std::uint64_t start : starts) {
      TowerMoves tower(count, 1, 3, 1, start);
      for (std::uint64_t m = start + 1; m != start + 5; ++m) {
        EXPECT_EQ(tower.next(), move_by_the_bitwise_rule(count, m)) << count << " discs, move " << m;
      }
    }
  }
  TowerMoves sixty_four(64, 1, 3, 1, LAST - 1);
  EXPECT_EQ(sixty_four.next(), (Move{1, 2, 3}));
  EXPECT_EQ(sixty_four.next(), std::nullopt);
}

TEST(TowerMoves, MoveTwoToTheSixtyThirdMovesTheLargestOfSixtyFourDiscsOntoTheTarget) {
  TowerMoves tower(64, 1, 3, 1, (std::uint64_t{1} << 63) - 1);
  EXPECT_EQ(tower.next(), (Move{64, 1, 3}));
}

TEST(TowerMoves, StartedPastTheLastMoveHasNone) {
  TowerMoves tower(3, 1, 3, 1, 8);
  EXPECT_EQ(tower.next(), std::nullopt);
}

// Every range of moves of a tower of five discs, started late and stopped
// early, is that stretch of the recursive solution.
TEST(TowerMoves, StartedLateAndStoppedEarlyIsThatStretchOfTheSolution) {
  constexpr std::uint32_t COUNT = 5;
  const std::vector<Move> whole = recursive_moves(COUNT, 1, 3);
  for (std::uint64_t first = 1; first <= whole.size(); ++first) {
    for (std::uint64_t last = first; last <= whole.size() + 1; ++last) {
      TowerMoves tower(COUNT, 1, 3, 1, first - 1);
      tower.stop_after(last);
      std::vector<Move> made;
      while (const auto move = tower.next()) {
        made.push_back(*move);
      }
      const auto end = whole.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(last, whole.size()));
      EXPECT_EQ(made, std::vector<Move>(whole.begin() + static_cast<std::ptrdiff_t>(first - 1), end))
          << "moves " << first << " to " << last;
      EXPECT_EQ(moves_in(COUNT, {first, last}), made.size()) << "moves " << first << " to " << last;
    }
  }
}

TEST(TowerMoves, StoppedBeforeItsStartHasNone) {
  TowerMoves tower(3, 1, 3, 1, 4);
  tower.stop_after(2);
  EXPECT_EQ(tower.next(), std::nullopt);
  EXPECT_EQ(moves_in(3, {5, 2}), 0U);
}

TEST(MovesIn, CountsTheMovesOfTheRangeThatTheTowerHas) {
  EXPECT_EQ(moves_in(3, {}), 7U);
  EXPECT_EQ(moves_in(0, {}), 0U);
  EXPECT_EQ(moves_in(32, {4'000'000'000, 4'000'000'002}), 3U);
  EXPECT_EQ(moves_in(70, {}), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(moves_in(70, {2, std::numeric_limits<std::uint64_t>::max()}),
            std::numeric_limits<std::uint64_t>::max() - 1);
}

TEST(FormatMoveLine, WritesTheDiscTwiceAndBothPegs) {
  MoveLineBuffer buffer;
  EXPECT_EQ(format_move_line(buffer, {3, 1, 3}), "Moving disc size 3/3 from 1 to 3");
  EXPECT_EQ(format_move_line(buffer, {10, 2, 1}), "Moving disc size 10/10 from 2 to 1");
  EXPECT_EQ(format_move_line(buffer, {4294967295U, 255, 255}),
            "Moving disc size 4294967295/4294967295 from 255 to 255");
}

// 2^64 - 1 is the last count that 64 bits hold; beyond it the count is said
// as a power of two.
TEST(NumberOfMovesText, IsDecimalWhere64BitsHoldItAndAPowerOfTwoBeyond) {
  const std::array<std::pair<std::uint32_t, const char*>, 6> cases{{
      {0, "0"},
      {3, "7"},
      {64, "18446744073709551615"},
      {65, "2^65 - 1"},
      {1'000, "2^1000 - 1"},
      {4'294'967'295, "2^4294967295 - 1"},
  }};
  for (const auto& [discs, text] : cases) {
    EXPECT_EQ(number_of_moves_text(discs), text) << discs;
  }
}

}  // namespace
}  // namespace hanoi
