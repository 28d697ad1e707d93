#include "pace.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hanoi {
namespace {

// A step is a quarter of the move, to the nearest millisecond, so that a
// step back undoes a step from the default pace; the bounds hold.
TEST(Pace, StepsFasterAndSlowerByAQuarterWithinItsBounds) {
  struct Row {
    std::uint32_t move_ms;
    std::uint32_t faster;
    std::uint32_t slower;
  };
  const std::vector<Row> table{
      {MOVE_MS, 133, 208},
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
  EXPECT_EQ(Pace{}.faster().slower(), Pace{});
  EXPECT_EQ(Pace{}.slower().faster(), Pace{});
}

TEST(Pace, GivesTheToneItsShareOfTheMove) {
  EXPECT_EQ(Pace{}.tone_ms(), TONE_MS);
  EXPECT_EQ(Pace{50}.tone_ms(), 37U);
  EXPECT_EQ(Pace{1'000}.tone_ms(), 753U);
  EXPECT_EQ(Pace{SLOWEST_MOVE_MS}.tone_ms(), 45'180U);
}

}  // namespace
}  // namespace hanoi
