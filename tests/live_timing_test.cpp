#include "audio/live_timing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hanoi {
namespace {

constexpr std::int64_t MIX = 1'024;

struct StartCase {
  const char* name;
  std::vector<std::int64_t> readings;  // the first, then one a look
  int plays_at;                        // the look at which the output plays, from 1; 0 for none
};

void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

class OutputStart : public ::testing::TestWithParam<StartCase> {};

// Readings in mixes of 1,024 frames, as sound servers' streams and OpenAL
// Soft's own backends start: only a move after the buffer's first filling
// counts as playing.
TEST_P(OutputStart, PlaysOnceTheClockMovesAfterTheBufferFilled) {
  const StartCase& start = GetParam();
  StartWatch watch(start.readings.front(), MIX);
  int plays_at = 0;
  for (std::size_t look = 1; look < start.readings.size() && plays_at == 0; ++look) {
    if (watch.plays(start.readings[look])) {
      plays_at = static_cast<int>(look);
    }
  }
  EXPECT_EQ(plays_at, start.plays_at);
}

INSTANTIATE_TEST_SUITE_P(
    StartWatch, OutputStart,
    ::testing::Values(
        // PulseAudio's null sink: the buffer filled before the first reading, then still.
        StartCase{"FilledThenStill", {3'072, 3'072, 3'072, 3'072, 3'072}, 0},
        StartCase{"FilledThenStillThenPlaying", {3'072, 3'072, 3'072, 4'096, 4'096}, 3},
        // Filled between the first two readings: that move is not playing.
        StartCase{"FillingAtTheFirstReading", {1'024, 3'072, 3'072, 4'096}, 3},
        // PipeWire now and then: nothing mixed at all yet, then filled.
        StartCase{"NothingMixedThenFilled", {0, 0, 3'072, 3'072, 4'096}, 4},
        // OpenAL Soft's null backend and wave writer: nothing mixed, then a mix at a time.
        StartCase{"NothingMixedThenPlaying", {0, 0, 1'024, 2'048}, 2},
        // Playing from the start, in mixes longer than a look or shorter.
        StartCase{"PlayingInLongMixes", {1'024, 1'024, 2'048}, 2},
        StartCase{"PlayingInShortMixes", {256, 512, 768}, 2}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace hanoi
