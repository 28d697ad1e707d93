// The beat of a run heard through real sound servers: each tone on its beat,
// a move after the one before, as OpenAL Soft's pulse backend plays it into
// a private PulseAudio or into PipeWire's PulseAudio service, whose null
// sink's monitor is recorded. A failure says which it was: a dropout in a
// tone, a tone a mix off its beat, or a beat that is not steady.
//
// Each test prints the figures it saw on lines that begin "[ figures  ]".

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sound_server/heard_run.hpp"
#include "sound_server/monitor_recorder.hpp"
#include "sound_server/sound_server.hpp"
#include "support/left_out.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

// A recorder that the server sends the monitor's sound to in pieces of 50 ms
// hears the tones where they are in the sink's stream; one at 10 ms places a
// few of them a little late, and its figures are printed beside.
constexpr std::chrono::milliseconds STEADY_LATENCY{50};
constexpr int BEAT_RUNS = 3;
constexpr std::size_t FIVE_DISC_MOVES = 31;

class BeatThroughServer : public ::testing::TestWithParam<ServerKind> {};

// One run of five discs on a server of its own.
struct BeatRun {
  std::optional<HeardRun> heard;
  std::string failure;  // why the server or its recorders did not do their part
};

BeatRun hear_five_discs(ServerKind kind) {
  try {
    const SoundServer server(kind);
    return {hear_whole_run(server, {"5"}, FIVE_DISC_MOVES, {RecordedSink{STEADY_LATENCY}, RecordedSink{SMALL_LATENCY}}),
            ""};
  } catch (const std::runtime_error& error) {
    return {std::nullopt, error.what()};
  }
}

// Each tone on its beat, a move after the one before, not on whichever mix
// of OpenAL Soft's came first after its move: the beat of a run of five
// discs is heard steady, every tone whole and at its pitch. Three runs, side
// by side on servers of their own: a sound server on a loaded machine now and
// then mixes ahead of its pace, and PipeWire may change its own at the first
// run after it started, and a tone then comes late, so the run of the middle
// spread of three is held to the bounds; every tone of every run is whole,
// a run whose sound the machine's load broke up heard again.
TEST_P(BeatThroughServer, FiveDiscsSoundThirtyOneWholeTonesOnASteadyBeat) {
  // The runs side by side.
  std::vector<std::future<BeatRun>> started;
  for (int run = 0; run < BEAT_RUNS; ++run) {
    started.push_back(std::async(std::launch::async, hear_five_discs, GetParam()));
  }
  struct HeardBeat {
    Spread spread;
    std::string faults;
    std::string tones;
  };
  // Every tone of every run whole, and each run's beat.
  std::vector<HeardBeat> beats;
  for (int run = 1; run <= BEAT_RUNS; ++run) {
    const BeatRun beat = started[static_cast<std::size_t>(run - 1)].get();
    if (!beat.heard) {
      if (GetParam() == ServerKind::PipeWire) {
        HANOI_LEAVE_OUT_MISSING("the PipeWire tests", "PipeWire does not start headless here: " + beat.failure);
      }
      FAIL() << beat.failure;
    }
    const HeardRun& heard = *beat.heard;
    ASSERT_EQ(heard.program.exit_status, 0) << heard.program.err;
    const auto& tones = heard.tones;
    const std::string dropouts = dropouts_in(tones, FIVE_DISC_MOVES);
    ASSERT_EQ(dropouts, "") << "run " << run << ": " << describe(tones);
    for (std::size_t move = 0; move < tones.size(); ++move) {
      SCOPED_TRACE("run " + std::to_string(run) + ", move " + std::to_string(move + 1) + " of " + describe(tones));
      expect_heard_whole(tones[move], disc_of_move(move + 1));
    }
    const Spread steady = spread_of(onset_intervals(tones));
    beats.push_back({steady, mixes_missed(tones, mix_seconds(GetParam())), describe(tones)});

    const Spread small = spread_of(onset_intervals(heard.heard.back()));
    std::printf(
        "[ figures  ] %s, run %d, 30 intervals between onsets: mean %.3f ms, standard deviation %.3f ms "
        "recorded at %lld ms, %.3f ms at %lld ms\n",
        server_name(GetParam()).c_str(), run, steady.mean * 1e3, steady.deviation * 1e3,
        static_cast<long long>(STEADY_LATENCY.count()), small.deviation * 1e3,
        static_cast<long long>(SMALL_LATENCY.count()));
    if (!beats.back().faults.empty()) {
      std::printf("[ figures  ] %s, run %d: %s", server_name(GetParam()).c_str(), run, beats.back().faults.c_str());
    }
  }
  // The beat of the run of the middle spread.
  std::ranges::sort(beats, {}, [](const HeardBeat& beat) { return beat.spread.deviation; });
  const HeardBeat& middle = beats[beats.size() / 2];
  EXPECT_EQ(middle.faults, "") << "the run of the middle deviation of " << BEAT_RUNS << ", of " << middle.tones;
  EXPECT_LE(middle.spread.deviation, beat_deviation(GetParam()))
      << "the beat: the middle standard deviation of " << BEAT_RUNS << " runs, of " << middle.tones;
  EXPECT_NEAR(middle.spread.mean, MOVE_SECONDS, 0.001) << "the beat: the mean of the run of the middle deviation, of "
                                                       << middle.tones;
  RecordProperty("onset_deviation_ms", std::to_string(middle.spread.deviation * 1e3));
}

INSTANTIATE_TEST_SUITE_P(SoundServer, BeatThroughServer,
                         ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         [](const auto& test) { return server_name(test.param); });

}  // namespace
}  // namespace hanoi::testing
