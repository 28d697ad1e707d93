// The real program on the real OpenAL Soft through real sound servers, the
// way a desktop user hears it: OpenAL Soft's pulse backend playing into a
// private PulseAudio, or into PipeWire's PulseAudio service, whose null sink's
// monitor is recorded and read back tone by tone.
//
// Each test prints the figures it saw on lines that begin "[ figures  ]".

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "sound_server/heard_run.hpp"
#include "sound_server/monitor_recorder.hpp"
#include "sound_server/sound_server.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"
#include "tones.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Onsets fall on OpenAL Soft's mixing periods of 21 to 23 ms on a server
// where the beat does not hold, and any one of them may come a period or two
// early or late, so that single intervals between them run from a move less
// two periods to a move and two. Their mean over the six intervals of three
// discs keeps the pace within half a period or so, once in a while up to
// 8 ms over; a lost gap or a wait added to every move would be off by a gap
// or more.
constexpr double MEAN_INTERVAL_TOLERANCE = 0.012;  // seconds

const std::vector<std::string> THREE_DISC_MOVES{"Moving disc size 1/1 from 1 to 3", "Moving disc size 2/2 from 1 to 2",
                                                "Moving disc size 1/1 from 3 to 2", "Moving disc size 3/3 from 1 to 3",
                                                "Moving disc size 1/1 from 2 to 1", "Moving disc size 2/2 from 2 to 3",
                                                "Moving disc size 1/1 from 1 to 3"};

const std::string DEVICE_LOST = "Failed to play sound: MURVO ERROR: ALC Invalid Device";

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += (text.empty() ? "\"" : ", \"") + line + "\"";
  }
  return text;
}

struct ServerCase {
  ServerKind kind;
  std::vector<std::string> device_lines;  // the sink's description
};

void PrintTo(const ServerCase& server, std::ostream* out) { *out << server_name(server.kind); }

const std::vector<ServerCase> SERVERS{
    {ServerKind::PulseAudio, {"Found device: Null Output"}},
    {ServerKind::PipeWire, {"Found device: testsink Audio/Sink sink"}},
};

// Several runs on each server, since a last tone was cut short in most runs
// but not in all.
constexpr int RUNS = 5;

// How long after its move line a tone is heard at most, in mixes, through a
// server's sink recorded at 10 ms: the output's latency, the three mixes that
// OpenAL Soft's stream holds ahead of what the server takes and about a mix
// of the server's own, and one more, which the first beat lies after the mix
// it reads; a look of the wait for the output to start and the recorder's
// 10 ms on top. Each next tone keeps the first one's distance to its line.
constexpr double LINE_TO_ONSET_MIXES = 5.0;
constexpr double LINE_TO_ONSET_SPARE = 0.005 + 0.010;  // seconds

class HeardThroughServer : public ::testing::TestWithParam<std::tuple<ServerCase, int>> {
 protected:
  void SetUp() override { start_server(server_case().kind, server_); }

  [[nodiscard]] static const ServerCase& server_case() { return std::get<0>(GetParam()); }
  [[nodiscard]] static int run() { return std::get<1>(GetParam()); }

  std::optional<SoundServer> server_;
};

TEST_P(HeardThroughServer, ThreeDiscsSoundSevenWholeTonesInTheDiscsOrderAtTheirPitch) {
  // The device's line and the moves'.
  const auto heard = hear_whole_run(*server_, {"3"}, THREE_DISC_MOVES.size());
  ASSERT_EQ(heard.program.exit_status, 0) << heard.program.err;
  auto expected_lines = server_case().device_lines;
  expected_lines.insert(expected_lines.end(), THREE_DISC_MOVES.begin(), THREE_DISC_MOVES.end());
  EXPECT_EQ(split_lines(heard.program.out), expected_lines);

  // Every tone whole, at its disc's pitch, at the pace.
  const auto& tones = heard.tones;
  ASSERT_EQ(tones.size(), THREE_DISC_MOVES.size()) << describe(tones);
  for (std::size_t move = 0; move < tones.size(); ++move) {
    SCOPED_TRACE("move " + std::to_string(move + 1) + " of " + describe(tones));
    expect_heard_whole(tones[move], disc_of_move(move + 1));
  }
  const double mean_interval = (tones.back().start - tones.front().start) / static_cast<double>(tones.size() - 1);
  EXPECT_NEAR(mean_interval, MOVE_SECONDS, MEAN_INTERVAL_TOLERANCE) << describe(tones);

  // Each tone heard after its line, a few mixes at most.
  const auto to_onsets = line_to_onset(heard);
  ASSERT_TRUE(to_onsets);
  const double farthest = LINE_TO_ONSET_MIXES * mix_seconds(server_case().kind) + LINE_TO_ONSET_SPARE;
  for (std::size_t move = 0; move < to_onsets->size(); ++move) {
    EXPECT_GE((*to_onsets)[move], 0.0) << "move " << move + 1 << " sounds before its line";
    EXPECT_LE((*to_onsets)[move], farthest) << "move " << move + 1 << " sounds long after its line";
  }
  const auto [nearest, latest] = std::ranges::minmax(*to_onsets);
  std::printf(
      "[ figures  ] %s, run %d: %s; last tone %.1f ms, ending at %.2f of its peak; "
      "mean interval between onsets %.1f ms; from a line to its tone %.1f to %.1f ms\n",
      server_name(server_case().kind).c_str(), run(), joined(server_case().device_lines).c_str(), tones.back().length * 1e3,
      tones.back().end_level, mean_interval * 1e3, nearest * 1e3, latest * 1e3);
  RecordProperty("line_to_onset_ms", std::to_string(latest * 1e3));
  RecordProperty("last_tone_ms", std::to_string(tones.back().length * 1e3));
}

INSTANTIATE_TEST_SUITE_P(SoundServer, HeardThroughServer,
                         ::testing::Combine(::testing::ValuesIn(SERVERS), ::testing::Range(1, RUNS + 1)),
                         [](const auto& test) {
                           return server_name(std::get<0>(test.param).kind) + "Run" +
                                  std::to_string(std::get<1>(test.param));
                         });

TEST(LostSoundServer, KilledMidRunEndsTheRunAsAFailedToneWithinAMove) {
  const SoundServer server(ServerKind::PulseAudio);
  RunningProcess program(HANOI_PROGRAM, on_pulse_backend(server.client({"6"})));
  // The device line and six of the 63 moves: a second into the run.
  ASSERT_TRUE(program.wait_for_lines(7, 15s)) << program.out() << program.err();
  const std::size_t lines_before_the_kill = split_lines(program.out()).size();
  server.kill();
  const auto killed = Clock::now();
  const auto result = program.finish();
  const auto exit_after = std::chrono::duration<double, std::milli>(Clock::now() - killed);

  const auto lines = split_lines(result.out);
  const std::vector<std::string> after_the_kill(lines.begin() + static_cast<std::ptrdiff_t>(lines_before_the_kill),
                                                lines.end());
  const auto moves_after_the_kill = std::count_if(after_the_kill.begin(), after_the_kill.end(),
                                                  [](const auto& line) { return line.starts_with("Moving disc"); });
  EXPECT_EQ(result.exit_status, 2) << result.err;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), DEVICE_LOST);
  EXPECT_LE(moves_after_the_kill, 1) << "after the kill: " << joined(after_the_kill);

  std::printf(
      "[ figures  ] server killed after move %zu; the program ended %.0f ms later with status %d, "
      "%td move lines after the kill, last line \"%s\"\n",
      lines_before_the_kill - 1, exit_after.count(), result.exit_status, moves_after_the_kill, lines.back().c_str());
  RecordProperty("exit_after_kill_ms", std::to_string(exit_after.count()));
}

// Ctrl-C on a sound server, as most runs end: the program ends by SIGINT and
// writes no half line. The stop deletes the tone that plays and closes the
// device at once, and the server still holds the end of the tone before it,
// so those two may be cut short; the ones before them were heard whole.
TEST(StoppedOnSoundServer, CtrlCEndsTheRunBySigintAfterTheTonesPlayedSoFar) {
  const SoundServer server(ServerKind::PulseAudio);
  MonitorRecorder recorder(server);
  ASSERT_TRUE(recorder.wait_for_sound(10s)) << server.log();
  RunningProcess program(HANOI_PROGRAM, on_pulse_backend(server.client({"8"})));
  // The device line and five moves.
  ASSERT_TRUE(program.wait_for_lines(6, 15s)) << program.out() << program.err();
  program.send(SIGINT);
  const auto interrupted = Clock::now();
  const auto result = program.finish();
  const auto exit_after = std::chrono::duration<double, std::milli>(Clock::now() - interrupted);
  std::this_thread::sleep_for(600ms);
  const auto tones = find_tones(recorder.stop());

  EXPECT_EQ(result.signal, SIGINT) << "status " << result.exit_status << "\n" << result.err;
  ASSERT_FALSE(result.out.empty());
  EXPECT_EQ(result.out.back(), '\n') << "a line was cut off";
  const std::size_t moves = split_lines(result.out).size() - 1;
  ASSERT_GE(tones.size() + 1, moves) << describe(tones);
  EXPECT_LE(tones.size(), moves) << describe(tones);
  for (std::size_t move = 1; move + 1 < moves && move <= tones.size(); ++move) {
    SCOPED_TRACE("move " + std::to_string(move));
    expect_heard_whole(tones[move - 1], disc_of_move(move));
  }
  std::printf("[ figures  ] Ctrl-C after move %zu: the program ended by signal %d %.0f ms later, %zu tones heard\n",
              moves, result.signal, exit_after.count(), tones.size());
}

struct NoOutputCase {
  std::string name;
  std::optional<ServerKind> server;  // none: nothing listens where the client looks
};

void PrintTo(const NoOutputCase& no_output, std::ostream* out) { *out << no_output.name; }

class WithoutSoundOutput : public ::testing::TestWithParam<NoOutputCase> {};

// OpenAL Soft lists no device here, as a list of one byte, a single NUL.
TEST_P(WithoutSoundOutput, PrintsNoDeviceLineAndFailsToOpenTheAudio) {
  std::optional<SoundServer> server;
  const ScratchFolder nowhere;
  const auto client =
      GetParam().server ? server.emplace(*GetParam().server).client({"3"}) : pulse_client(nowhere.path(), {"3"});
  const auto result = run_process(HANOI_PROGRAM, on_pulse_backend(client));
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.out, "");
  const auto messages = split_lines(result.err);
  EXPECT_TRUE(std::ranges::any_of(messages, [](const auto& line) { return line.starts_with("hanoi: "); }))
      << "no message of the program's own: " << result.err;

  std::printf("[ figures  ] %s: %zu device lines, status %d\n", GetParam().name.c_str(), split_lines(result.out).size(),
              result.exit_status);
}

INSTANTIATE_TEST_SUITE_P(SoundServer, WithoutSoundOutput,
                         ::testing::Values(NoOutputCase{"ServerWithoutASink", ServerKind::PulseAudioWithoutASink},
                                           NoOutputCase{"NoServer", std::nullopt}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace hanoi::testing
