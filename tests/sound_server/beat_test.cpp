// The beat of a run heard through real sound servers: each tone on its beat,
// 166 ms after the one before, as OpenAL Soft's pulse backend plays it into
// a private PulseAudio or into PipeWire's PulseAudio service, whose null
// sink's monitor is recorded. These tests run alone, as a loaded machine
// makes a sound server mix ahead of its pace.
//
// Each test prints the figures it saw on lines that begin "[ figures  ]".

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sound_server/heard_run.hpp"
#include "sound_server/monitor_recorder.hpp"
#include "sound_server/sound_server.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

// A recorder that the server sends the monitor's sound to in pieces of 50 ms
// hears the tones where they are in the sink's stream; one at 10 ms places a
// few of them a little late, and its figures are printed beside.
constexpr std::chrono::milliseconds STEADY_LATENCY{50};
constexpr int BEAT_RUNS = 3;

// The bounds on the standard deviation of the intervals, at STEADY_LATENCY.
// Each tone starts to the frame on its beat in both, 0.02 ms; without the
// clock's help, 8 to 19 ms. On a loaded machine PulseAudio's mixer now and
// then runs a mix ahead of its pace and a tone comes a few milliseconds
// late, which makes 1 to 1.5 ms: its bound is twice the 1 ms aimed at.
struct BeatCase {
  std::string name;
  ServerKind kind;
  double deviation;  // at most, in seconds
};

void PrintTo(const BeatCase& beat, std::ostream* out) { *out << beat.name; }

class BeatThroughServer : public ::testing::TestWithParam<BeatCase> {};

// Each tone on its beat, 166 ms after the one before, not on whichever mix
// of OpenAL Soft's came first after its move: the beat of a run of five
// discs is heard steady, every tone whole and at its pitch.
TEST_P(BeatThroughServer, FiveDiscsSoundThirtyOneWholeTonesOnASteadyBeat) {
  std::optional<SoundServer> server;
  try {
    server.emplace(GetParam().kind);
  } catch (const std::runtime_error& error) {
    if (GetParam().kind == ServerKind::PipeWire) {
      GTEST_SKIP() << "PipeWire does not start headless here: " << error.what();
    }
    FAIL() << error.what();
  }
  // A sound server on a loaded machine now and then mixes ahead of its pace,
  // and PipeWire may change its own at the first run after it started, and a
  // tone then comes late: the run of the middle spread of three is held to
  // the bounds.
  struct HeardBeat {
    Spread spread;
    std::string tones;
  };
  std::vector<HeardBeat> beats;
  for (int run = 1; run <= BEAT_RUNS; ++run) {
    const auto heard = hear_run(*server, "5", {STEADY_LATENCY, SMALL_LATENCY});
    ASSERT_EQ(heard.program.exit_status, 0) << heard.program.err;
    const auto& tones = heard.tones;
    ASSERT_EQ(tones.size(), 31U) << describe(tones);
    for (std::size_t move = 0; move < tones.size(); ++move) {
      SCOPED_TRACE("move " + std::to_string(move + 1) + " of " + describe(tones));
      expect_heard_whole(tones[move], disc_of_move(move + 1));
    }
    const Spread steady = spread_of(onset_intervals(tones));
    beats.push_back({steady, describe(tones)});

    const Spread small = spread_of(onset_intervals(heard.heard.back()));
    std::printf(
        "[ figures  ] %s, run %d, 30 intervals between onsets: mean %.3f ms, standard deviation %.3f ms "
        "recorded at %lld ms, %.3f ms at %lld ms\n",
        GetParam().name.c_str(), run, steady.mean * 1e3, steady.deviation * 1e3,
        static_cast<long long>(STEADY_LATENCY.count()), small.deviation * 1e3,
        static_cast<long long>(SMALL_LATENCY.count()));
  }
  std::ranges::sort(beats, {}, [](const HeardBeat& beat) { return beat.spread.deviation; });
  const HeardBeat& middle = beats[beats.size() / 2];
  EXPECT_LE(middle.spread.deviation, GetParam().deviation)
      << "the middle standard deviation of " << BEAT_RUNS << " runs, of " << middle.tones;
  EXPECT_NEAR(middle.spread.mean, MOVE_SECONDS, 0.001) << "the mean of the run of the middle deviation, of "
                                                       << middle.tones;
  RecordProperty("onset_deviation_ms", std::to_string(middle.spread.deviation * 1e3));
}

INSTANTIATE_TEST_SUITE_P(SoundServer, BeatThroughServer,
                         ::testing::Values(BeatCase{"PulseAudio", ServerKind::PulseAudio, 0.002},
                                           BeatCase{"PipeWire", ServerKind::PipeWire, 0.001}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace hanoi::testing
