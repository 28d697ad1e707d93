#include "audio/beat_grid.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "pace.hpp"

namespace hanoi {
namespace {

constexpr std::int32_t RATE = 44'100;
constexpr std::int64_t MIX = 1'024;
// A tone's period on the grid: a move of the run.
constexpr std::uint32_t PERIOD_MS = MOVE_MS;

// The frames of `periods` periods from the beat that the grid counts from, to
// the nearest frame.
std::int64_t periods_in_frames(std::int64_t periods) { return (periods * PERIOD_MS * RATE + 500) / 1'000; }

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

TEST(BeatGrid, PutsTheFirstToneAMixAfterItsOwnMixAndItsBeatAtTheRunsTime) {
  BeatGrid grid(RATE, MIX);
  const TonePlacement first = grid.place(5 * MIX, 40);
  EXPECT_EQ(first.silence, MIX);
  EXPECT_EQ(first.beat_ms, 40U);
  EXPECT_TRUE(first.grid_fixed);
}

// Wherever the mixes fall, each tone starts on the frame of its beat: a
// period apart, to the nearest frame from the first, so no rounding adds up; and on
// the run's clock at its beat, however late its move came.
TEST(BeatGrid, StartsEveryToneOnItsBeatWhereverItsMixBegins) {
  BeatGrid grid(RATE, MIX);
  const std::int64_t first_mix = 3 * MIX;
  ASSERT_EQ(grid.place(first_mix, 0).silence, MIX);
  const std::int64_t first_beat = first_mix + MIX;
  for (std::int64_t tone = 1; tone <= 1'000; ++tone) {
    grid.move_on(PERIOD_MS);
    const std::int64_t beat = first_beat + periods_in_frames(tone);
    // The move comes on time, in any of the two mixes before the beat.
    const std::int64_t mix_start = (beat - 1 - (tone * 389) % (2 * MIX - 1)) / MIX * MIX;
    const auto beat_ms = static_cast<std::uint64_t>(tone) * PERIOD_MS;
    const TonePlacement placed = grid.place(mix_start, beat_ms + static_cast<std::uint64_t>(tone % 7));
    ASSERT_FALSE(placed.grid_fixed) << "tone " << tone;
    ASSERT_EQ(mix_start + placed.silence, beat) << "tone " << tone;
    ASSERT_EQ(placed.beat_ms, beat_ms) << "tone " << tone;
  }
}

struct Placed {
  std::int64_t mix_start;  // of the second tone, whose beat is a mix and a period on
  std::int64_t silence;
  bool fixed_anew;
};

// Up to three mixes either side of its beat the second tone keeps it: early,
// with the silence up to the beat, late, without silence. Further off, the
// grid is fixed anew from it: the program was held up, or the device fell
// behind, and the tones after it keep the beat again from there.
TEST(BeatGrid, KeepsABeatUpToThreeMixesEitherSideAndFixesTheGridAnewBeyond) {
  const std::int64_t beat = MIX + periods_in_frames(1);
  // The run's clock at the second tone's move, and at the third's, a little late.
  constexpr std::uint64_t SECOND_MOVE_MS = PERIOD_MS + 4;
  constexpr std::uint64_t THIRD_MOVE_MS = 2 * SECOND_MOVE_MS;
  const std::vector<Placed> cases{
      {beat - 3 * MIX, 3 * MIX, false}, {beat - 3 * MIX - 1, MIX, true}, {beat, 0, false},
      {beat + 3 * MIX, 0, false},       {beat + 3 * MIX + 1, 0, true},
  };
  for (const Placed& expected : cases) {
    BeatGrid grid(RATE, MIX);
    ASSERT_EQ(grid.place(0, 0).silence, MIX);
    grid.move_on(PERIOD_MS);
    const TonePlacement placed = grid.place(expected.mix_start, SECOND_MOVE_MS);
    EXPECT_EQ(placed.silence, expected.silence) << "mix at " << expected.mix_start;
    EXPECT_EQ(placed.grid_fixed, expected.fixed_anew) << "mix at " << expected.mix_start;
    EXPECT_EQ(placed.beat_ms, expected.fixed_anew ? SECOND_MOVE_MS : PERIOD_MS) << "mix at " << expected.mix_start;
    grid.move_on(PERIOD_MS);
    const std::int64_t next_beat =
        expected.fixed_anew ? expected.mix_start + MIX + periods_in_frames(1) : MIX + periods_in_frames(2);
    const std::int64_t next_mix = (next_beat - 1) / MIX * MIX;
    EXPECT_EQ(next_mix + grid.place(next_mix, THIRD_MOVE_MS).silence, next_beat)
        << "after a mix at " << expected.mix_start;
  }
}

// After a pause, which the run's clock and the beats do not count, the next
// tone is placed as a first one: a mix after its own mix, even where that
// mix lies within reach of a beat that the grid still keeps.
TEST(BeatGrid, StartedAfreshPlacesTheNextToneAsTheFirst) {
  BeatGrid grid(RATE, MIX);
  ASSERT_EQ(grid.place(0, 0).silence, MIX);
  grid.move_on(PERIOD_MS);
  grid.start_afresh();
  const std::int64_t mix_start = 7 * MIX;
  const TonePlacement placed = grid.place(mix_start, PERIOD_MS);
  EXPECT_TRUE(placed.grid_fixed);
  EXPECT_EQ(placed.silence, MIX);
  EXPECT_EQ(placed.beat_ms, PERIOD_MS);
  grid.move_on(PERIOD_MS);
  const std::int64_t next_beat = mix_start + MIX + periods_in_frames(1);
  const std::int64_t next_mix = (next_beat - 1) / MIX * MIX;
  EXPECT_EQ(next_mix + grid.place(next_mix, 2 * PERIOD_MS).silence, next_beat);
}

}  // namespace
}  // namespace hanoi
