#include "audio/beat_grid.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace hanoi {
namespace {

constexpr std::int32_t RATE = 44'100;
constexpr std::int64_t MIX = 1'024;
constexpr std::uint32_t PERIOD_MS = 166;

// Readings of OpenAL Soft 1.19.1's clock at 44.1 kHz, whole mixes of 1,024
// frames each, in nanoseconds rounded down; and the same frames at 48 kHz.
TEST(FramesOfClock, AreTheFramesMixedThatTheClockRoundedDown) {
  const std::vector<std::tuple<std::int64_t, std::int32_t, std::int64_t>> readings{
      {0, RATE, 0},
      {23'219'954, RATE, 1'024},
      {46'439'909, RATE, 2'048},
      {487'619'047, RATE, 21 * 1'024},
      {21'333'333, 48'000, 1'024},
      // Three days of a run in: seconds and their rest apart, without overflow.
      {259'200'023'219'954, RATE, 259'200LL * RATE + 1'024},
  };
  for (const auto& [nanoseconds, rate, frames] : readings) {
    EXPECT_EQ(frames_of_clock(nanoseconds, rate), frames) << nanoseconds << " ns at " << rate;
  }
}

TEST(FrameArithmetic, ConvertsRatesToTheNearestFrameAndMillisecondsUpAndMixesUp) {
  EXPECT_EQ(frames_at_rate(1'177, RATE, RATE), 1'177);
  EXPECT_EQ(frames_at_rate(1'024, 48'000, RATE), 941);  // 940.8
  EXPECT_EQ(frames_at_rate(5'500, RATE, 48'000), 5'986);  // 5,986.4
  EXPECT_EQ(milliseconds_of_frames(0, RATE), 0U);
  EXPECT_EQ(milliseconds_of_frames(1'024, RATE), 24U);  // 23.2
  EXPECT_EQ(milliseconds_of_frames(44'100, RATE), 1'000U);
  // The refresh that the device reports is its rate over its mix, rounded
  // down, so the mix worked back from it is never too short.
  EXPECT_EQ(update_frames(RATE, 43), 1'026);   // 1,024 frames a mix
  EXPECT_EQ(update_frames(48'000, 46), 1'044);  // 1,024
  EXPECT_EQ(update_frames(RATE, 172), 257);    // 256
}

TEST(BeatGrid, PutsTheFirstToneAMixAfterItsOwnMix) {
  BeatGrid grid(RATE, MIX);
  const TonePlacement first = grid.place(5 * MIX);
  EXPECT_EQ(first.silence, MIX);
  EXPECT_TRUE(first.grid_fixed);
}

// Wherever the mixes fall, each tone starts on the frame of its beat: 166 ms
// apart, to the nearest frame from the first, so no rounding adds up.
TEST(BeatGrid, StartsEveryToneOnItsBeatWhereverItsMixBegins) {
  BeatGrid grid(RATE, MIX);
  const std::int64_t first_mix = 3 * MIX;
  ASSERT_EQ(grid.place(first_mix).silence, MIX);
  const std::int64_t first_beat = first_mix + MIX;
  for (std::int64_t tone = 1; tone <= 1'000; ++tone) {
    grid.move_on(PERIOD_MS);
    const std::int64_t beat = first_beat + (tone * 7'320'600 + 500) / 1'000;  // 7,320.6 frames a beat
    // The move comes on time, in any of the two mixes before the beat.
    const std::int64_t mix_start = (beat - 1 - (tone * 389) % (2 * MIX - 1)) / MIX * MIX;
    const TonePlacement placed = grid.place(mix_start);
    ASSERT_FALSE(placed.grid_fixed) << "tone " << tone;
    ASSERT_EQ(mix_start + placed.silence, beat) << "tone " << tone;
  }
}

// The mix begins after the tone's beat: the tone starts at once, and the
// grid counts its beats anew from a mix after it, as from a first tone.
TEST(BeatGrid, StartsATonePastItsBeatAtOnceAndFixesTheGridAnewFromIt) {
  BeatGrid grid(RATE, MIX);
  ASSERT_EQ(grid.place(0).silence, MIX);
  grid.move_on(PERIOD_MS);  // the beat is frame 1,024 + 7,321
  const std::int64_t late_mix = 10 * MIX;
  const TonePlacement late = grid.place(late_mix);
  EXPECT_EQ(late.silence, 0);
  EXPECT_TRUE(late.grid_fixed);
  grid.move_on(PERIOD_MS);
  const TonePlacement next = grid.place(late_mix + 7 * MIX);
  EXPECT_FALSE(next.grid_fixed);
  EXPECT_EQ(late_mix + 7 * MIX + next.silence, late_mix + MIX + 7'321);
}

// Up to three mixes ahead the beat is kept; further ahead, the device has
// fallen behind the run's pace, and the grid is fixed anew as at the start.
TEST(BeatGrid, KeepsABeatUpToThreeMixesAheadAndFixesTheGridAnewBeyond) {
  const std::vector<std::tuple<std::int64_t, std::int64_t, bool>> cases{
      // mix start, silence, fixed anew
      {1'024 + 7'321 - 3 * MIX, 3 * MIX, false},
      {1'024 + 7'321 - 3 * MIX - 1, MIX, true},
      {1'024 + 7'321, 0, false},
      {1'024 + 7'321 + 1, 0, true},
  };
  for (const auto& [mix_start, silence, fixed] : cases) {
    BeatGrid grid(RATE, MIX);
    ASSERT_EQ(grid.place(0).silence, MIX);
    grid.move_on(PERIOD_MS);
    const TonePlacement placed = grid.place(mix_start);
    EXPECT_EQ(placed.silence, silence) << "mix at " << mix_start;
    EXPECT_EQ(placed.grid_fixed, fixed) << "mix at " << mix_start;
  }
}

}  // namespace
}  // namespace hanoi
