#include "audio/live_timing.hpp"

#include <gtest/gtest.h>

#include <chrono>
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


// A reading of the device's clock, the frames it has mixed, and when it was
// taken, in milliseconds from the first.
struct Reading {
  std::int64_t mixed;
  std::int64_t at_ms;
};

struct StillCase {
  const char* name;
  std::vector<Reading> readings;
  int stopped_at;  // the reading that says the output has stopped; 0 for none
};

void PrintTo(const StillCase& still, std::ostream* out) { *out << still.name; }

class StillClock : public ::testing::TestWithParam<StillCase> {};
// A clock of a frame a millisecond, so that a reading that keeps pace holds
// the milliseconds it was taken at.
constexpr std::int32_t RATE = 1'000;

// An output that has kept pace stops once its clock has stood still for the
// bound, read without a long gap; one that goes on within it, has never
// played, was not watched all along or never kept pace does not.
TEST_P(StillClock, StopsAnOutputThatKeptPaceOnceItsClockStoodStillForTheBound) {
  const StillCase& still = GetParam();
  StillWatch watch(RATE);
  const StillWatch::Time start{};
  int stopped_at = 0;
  for (std::size_t index = 0; index < still.readings.size() && stopped_at == 0; ++index) {
    const Reading& reading = still.readings[index];
    if (watch.stopped(reading.mixed, start + std::chrono::milliseconds(reading.at_ms))) {
      stopped_at = static_cast<int>(index);
    }
  }
  EXPECT_EQ(stopped_at, still.stopped_at);
}

constexpr std::int64_t BOUND_MS = LONGEST_STILL_CLOCK.count();
constexpr std::int64_t GAP_MS = LONGEST_READING_GAP.count();

INSTANTIATE_TEST_SUITE_P(
    StillWatch, StillClock,
    ::testing::Values(
        StillCase{"Playing", {{0, 0}, {1'000, 1'000}, {2'000, 2'000}, {3'000, 3'000}}, 0},
        // Still from the reading that saw it move last, for the bound to the millisecond.
        StillCase{"StillForTheBound",
                  {{0, 0}, {100, 100}, {100, 100 + GAP_MS}, {100, 100 + BOUND_MS - 1}, {100, 100 + BOUND_MS}},
                  4},
        StillCase{"StillForLessThenPlaying",
                  {{0, 0}, {100, 100}, {100, 100 + GAP_MS}, {100, 100 + BOUND_MS - 1}, {2'100, 100 + BOUND_MS},
                   {2'100, 100 + BOUND_MS + GAP_MS}},
                  0},
        // A clock that has never moved is an output that has not started.
        StillCase{"NeverPlayed", {{3'072, 0}, {3'072, GAP_MS}, {3'072, 2 * GAP_MS}, {3'072, 3 * GAP_MS}}, 0},
        // Not read for longer than the gap, as while the process was stopped
        // (Ctrl-Z), its mixes with it: the watch starts afresh after it.
        StillCase{"AfterAGap", {{0, 0}, {100, 100}, {100, 100 + GAP_MS + 1}, {100, 100 + GAP_MS + BOUND_MS / 2}}, 0},
        // A clock far behind the run's time, as a real device's behind sleeps that end at once.
        StillCase{"NeverKeptPace",
                  {{0, 0}, {10, 100}, {10, 100 + GAP_MS}, {10, 100 + 2 * GAP_MS}, {10, 100 + BOUND_MS}},
                  0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace hanoi
