#include "pace.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hanoi {
namespace {

// A step is a quarter of the move, to the nearest millisecond, so that a
// step back undoes a step from a pace such as 166 ms; the bounds hold.
TEST(Pace, StepsFasterAndSlowerByAQuarterWithinItsBounds) {
  struct Row {
    std::uint32_t move_ms;
    std::uint32_t faster;
    std::uint32_t slower;
  };
  const std::vector<Row> table{
      {166, 133, 208},
      {1'000, 800, 1'250},
      {FASTEST_MOVE_MS, FASTEST_MOVE_MS, 25},
      {24, FASTEST_MOVE_MS, 30},
      {SLOWEST_MOVE_MS, 48'000, SLOWEST_MOVE_MS},
      {50'000, 40'000, SLOWEST_MOVE_MS},
  };
  for (const Row& row : table) {
    EXPECT_EQ(Pace{row.move_ms}.faster(), Pace{row.faster}) << row.move_ms;
    EXPECT_EQ(Pace{row.move_ms}.slower(), Pace{row.slower}) << row.move_ms;
  }
  for (const Pace pace : {Pace{166}, Pace{1'000}}) {
    EXPECT_EQ(pace.faster().slower(), pace) << pace.move_ms;
    EXPECT_EQ(pace.slower().faster(), pace) << pace.move_ms;
  }
}

// The tone's share of the move is the one that TONE_MS has of MOVE_MS,
// rounded down to a whole millisecond.
TEST(Pace, GivesTheToneItsShareOfTheMove) {
  EXPECT_EQ(Pace{}.tone_ms(), TONE_MS);
  for (const std::uint32_t move_ms : {FASTEST_MOVE_MS, 50U, 1'000U, SLOWEST_MOVE_MS}) {
    const std::uint64_t tone_ms = Pace{move_ms}.tone_ms();
    EXPECT_LE(tone_ms * MOVE_MS, std::uint64_t{move_ms} * TONE_MS) << move_ms;
    EXPECT_GT((tone_ms + 1) * MOVE_MS, std::uint64_t{move_ms} * TONE_MS) << move_ms;
  }
}

}  // namespace
}  // namespace hanoi
