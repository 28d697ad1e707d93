// The pace of a run's move lines through real sound servers, from the first
// move, with nothing recording the sink, as a user's desktop runs it, and with
// a recorder at the server's default latency or at 50 ms; and the tones of the
// recorded runs, each whole and on its beat.
//
// Each test prints the figures it saw on lines that begin "[ figures  ]".

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "sound_server/heard_run.hpp"
#include "sound_server/monitor_recorder.hpp"
#include "sound_server/sound_server.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

constexpr std::size_t FOUR_DISC_MOVES = 15;
// What the program says on standard error when it waits long for the output.
const std::string START_WAIT_SAID = "hanoi: waiting for the sound output to start playing: it has taken no sound yet\n";

// A private PulseAudio with the tests' sink, with a sink as PulseAudio makes
// it by default, which takes a new stream in only up to 2 s after it starts
// when nothing is attached, and PipeWire.
const std::vector<ServerKind> SERVERS{ServerKind::PulseAudio, ServerKind::PulseAudioWithDefaultSink,
                                      ServerKind::PipeWire};

double milliseconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The figures give the gaps between this many first moves.
constexpr std::size_t FIRST_MOVES = 6;

class LinesThroughServer : public ::testing::TestWithParam<ServerKind> {};

// Nothing records the sink, so nothing has set its pace before the run: the
// run waits before its first move until the output plays, and from there the
// lines come a move apart, not held up by a stream that has not started.
TEST_P(LinesThroughServer, FourDiscsPrintTheirMovesAtThePaceFromTheFirst) {
  std::optional<SoundServer> server;
  start_server(GetParam(), server);
  if (!server) {
    return;
  }
  const TimedRun run = run_timing_lines(on_pulse_backend(server->client({"4"})));
  ASSERT_EQ(run.program.exit_status, 0) << run.program.err;
  EXPECT_TRUE(run.program.err.empty() || run.program.err == START_WAIT_SAID) << run.program.err;
  expect_lines_at_the_pace(run.lines, FOUR_DISC_MOVES);
  ASSERT_FALSE(run.lines.moves.empty());
  std::printf("[ figures  ] %s: first move %.0f ms after the start; gaps between the first six moves %s ms\n",
              server_name(GetParam()).c_str(), milliseconds_between(run.lines.started, run.lines.moves.front()),
              gaps_between(run.lines, FIRST_MOVES).c_str());
}

INSTANTIATE_TEST_SUITE_P(SoundServer, LinesThroughServer, ::testing::ValuesIn(SERVERS),
                         [](const auto& test) { return server_name(test.param); });

class RecordedThroughServer
    : public ::testing::TestWithParam<std::tuple<ServerKind, std::chrono::milliseconds>> {};

// The same run with a recorder on the sink's monitor, at the server's default
// latency or at 50 ms: the lines keep their pace, and each of the 15 tones is
// whole and on its beat, at the distance from its line that the first one
// has (by the recorder's times, whose offset does not matter here).
TEST_P(RecordedThroughServer, FourDiscsSoundFifteenWholeTonesOnTheirBeatAtTheirLines) {
  const auto& [kind, latency] = GetParam();
  std::optional<SoundServer> server;
  start_server(kind, server);
  if (!server) {
    return;
  }
  // The lines at the pace.
  const HeardRun heard = hear_whole_run(*server, {"4"}, FOUR_DISC_MOVES, {RecordedSink{latency}});
  ASSERT_EQ(heard.program.exit_status, 0) << heard.program.err;
  expect_lines_at_the_pace(heard.lines, FOUR_DISC_MOVES);

  // Every tone whole, on its beat.
  ASSERT_EQ(heard.tones.size(), FOUR_DISC_MOVES) << describe(heard.tones);
  for (std::size_t move = 0; move < heard.tones.size(); ++move) {
    SCOPED_TRACE("move " + std::to_string(move + 1) + " of " + describe(heard.tones));
    expect_heard_whole(heard.tones[move], disc_of_move(move + 1));
  }
  const Spread onsets = spread_of(onset_intervals(heard.tones));
  EXPECT_LE(onsets.deviation, beat_deviation(kind)) << describe(heard.tones);
  EXPECT_NEAR(onsets.mean, MOVE_SECONDS, 0.001) << describe(heard.tones);

  // Each tone as far from its line as the first.
  const auto to_onsets = line_to_onset(heard);
  ASSERT_TRUE(to_onsets);
  const auto [nearest, farthest] = std::ranges::minmax(*to_onsets);
  EXPECT_LE(farthest - nearest, LINE_GAP_TOLERANCE) << "the time from a line to its tone's onset";
  std::printf(
      "[ figures  ] %s recorded at %s: gaps between the first six moves %s ms; 14 intervals between onsets: "
      "mean %.3f ms, standard deviation %.3f ms; line to onset within %.1f ms of each other\n",
      server_name(kind).c_str(),
      latency == DEFAULT_LATENCY ? "the default latency" : (std::to_string(latency.count()) + " ms").c_str(),
      gaps_between(heard.lines, FIRST_MOVES).c_str(), onsets.mean * 1e3, onsets.deviation * 1e3, (farthest - nearest) * 1e3);
}

INSTANTIATE_TEST_SUITE_P(SoundServer, RecordedThroughServer,
                         ::testing::Combine(::testing::ValuesIn(SERVERS),
                                            ::testing::Values(DEFAULT_LATENCY, std::chrono::milliseconds{50})),
                         [](const auto& test) {
                           const auto latency = std::get<1>(test.param);
                           return server_name(std::get<0>(test.param)) + "At" +
                                  (latency == DEFAULT_LATENCY ? std::string("DefaultLatency")
                                                              : std::to_string(latency.count()) + "ms");
                         });

}  // namespace
}  // namespace hanoi::testing
