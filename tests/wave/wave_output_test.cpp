// The real program on the real OpenAL Soft, rendered to a WAV file by its wave
// writer: what a run sounds like.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/pseudo_terminal.hpp"
#include "support/tone_figures.hpp"
#include "tones.hpp"
#include "tower_moves.hpp"
#include "wave/recording.hpp"
#include "wave/wave_writer.hpp"

namespace hanoi::testing {
namespace {

// Each test gets a folder of its own, with an OpenAL Soft configuration that
// sends all output to a WAV file in it.
class WaveOutput : public ::testing::Test {
 protected:
  std::string wave_file() const { return writer_.wave_file(); }

  ProcessOptions program_options(std::vector<std::string> arguments) const {
    return writer_.program_options(std::move(arguments));
  }

  ProcessResult run_program(std::vector<std::string> arguments) const {
    return run_process(HANOI_PROGRAM, program_options(std::move(arguments)));
  }

 private:
  WaveWriterRun writer_;
};

// Why the beat on the wave writer is left out of a cross build's suite.
constexpr const char* BEAT_UNDER_AN_EMULATOR =
    "under qemu-user a move's emulated work between its wait and the reading of the clock varies by milliseconds on "
    "a loaded machine, and a tone then misses its beat; the native build's suite runs it";

// Disc d sounds the d-th pitch of the table, played sharp (tone_figures.hpp).
constexpr std::array<double, 4> DISC_PITCH{0.0, 277.18 * SHARP, 293.66 * SHARP, 311.13 * SHARP};

TEST_F(WaveOutput, ThreeDiscsSoundSevenTonesPitchedByTheMovedDisc) {
  const auto result = run_program({"3"});
  ASSERT_EQ(result.exit_status, 0) << result.err;

  const auto tones = find_tones(read_recording(wave_file()));
  const std::array<std::size_t, 7> moved_discs{1, 2, 1, 3, 1, 2, 1};
  ASSERT_EQ(tones.size(), moved_discs.size());
  for (std::size_t move = 0; move < tones.size(); ++move) {
    const double pitch = DISC_PITCH[moved_discs[move]];
    EXPECT_NEAR(tones[move].frequency, pitch, pitch * 0.01) << "move " << move + 1;
    EXPECT_NEAR(tones[move].length, TONE_SECONDS, 0.002) << "move " << move + 1;
  }
  // Each tone ends well before the next begins: its gap, give or take the
  // mixer's period of about 23 ms and a loaded machine's lateness.
  for (std::size_t move = 1; move < tones.size(); ++move) {
    const double gap = tones[move].start - (tones[move - 1].start + tones[move - 1].length);
    EXPECT_GT(gap, GAP_SECONDS / 4) << "before move " << move + 1;
  }
}

// A run with its tones placed as `options` say, drawn in the terminal where
// it is `on_a_terminal`.
struct StageCase {
  std::string name;
  std::vector<std::string> options;
  bool on_a_terminal = false;
};

void PrintTo(const StageCase& stage, std::ostream* out) { *out << stage.name; }

class WaveBeat : public WaveOutput, public ::testing::WithParamInterface<StageCase> {
 protected:
  // Runs the program on a pseudo-terminal, as a user watches it: drawn with
  // --show.
  void run_on_a_terminal(const std::vector<std::string>& arguments) const {
    PseudoTerminal terminal({80, 24});
    terminal.start(HANOI_PROGRAM, program_options(arguments));
    const auto status = terminal.wait_for_end();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << terminal.output();
    ASSERT_TRUE(terminal.output().contains("\x1b[?1049h")) << "not drawn: " << terminal.output();
  }
};

// Each tone starts on its beat, a move after the one before, to the frame:
// not on the first mix of 1,024 frames after its move, as OpenAL Soft would
// start it, which makes the beat limp by 23 ms every few tones. A tone at
// its peg keeps its beat within the bound: its pitch is 0.63% higher or
// lower for the listener's motion towards peg 1, and so is that of the
// silence ahead of it, which moves its onset by up to 0.3 ms; HRTF's filters
// start a tone ahead 0.2 ms later than one on either side. Drawn in the
// terminal, the run keeps the same beat: the frames are the view's thread's
// work, and a tone's start only hands it the move.
TEST_P(WaveBeat, FiveDiscsSoundThirtyOneWholeTonesOnASteadyBeat) {
  if (!EMULATOR.empty()) {
    HANOI_LEAVE_OUT("the beat on the wave writer", BEAT_UNDER_AN_EMULATOR);
  }
  // The run, drawn on a terminal or not.
  std::vector<std::string> arguments = GetParam().options;
  arguments.emplace_back("5");
  if (GetParam().on_a_terminal) {
    run_on_a_terminal(arguments);
  } else {
    const auto result = run_program(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err.find("hanoi: "), std::string::npos) << result.err;
  }
  if (HasFatalFailure()) {
    return;
  }

  // Every tone whole, at its disc's pitch.
  const auto tones = find_tones(read_recording(wave_file()));
  ASSERT_EQ(tones.size(), 31U);
  TowerMoves moves(5, 1, 3, 1);
  for (std::size_t move = 0; move < tones.size(); ++move) {
    const double pitch = note_frequency(moves.next().value().disc) * SHARP;
    EXPECT_NEAR(tones[move].frequency, pitch, pitch * 0.01) << "move " << move + 1;
    EXPECT_NEAR(tones[move].length, TONE_SECONDS, 0.002) << "move " << move + 1;
    EXPECT_FALSE(ends_abruptly(tones[move])) << "move " << move + 1;
  }
  // The onsets a move apart, to the frame.
  const Spread intervals = spread_of(onset_intervals(tones));
  EXPECT_LE(intervals.deviation, 0.000'5);
  EXPECT_NEAR(intervals.mean, MOVE_SECONDS, 0.001);
  std::printf("[ figures  ] %s: 30 intervals between onsets: mean %.3f ms, standard deviation %.3f ms\n",
              GetParam().name.c_str(), intervals.mean * 1e3, intervals.deviation * 1e3);
}

INSTANTIATE_TEST_SUITE_P(WaveOutput, WaveBeat,
                         ::testing::Values(StageCase{"AtTheOrigin", {}}, StageCase{"AtThePegs", {"--spatial"}},
                                           StageCase{"AtThePegsWithHrtf", {"--spatial", "--hrtf"}},
                                           StageCase{"DrawnInTheTerminal", {"--show"}, true}),
                         [](const auto& test) { return test.param.name; });

struct PaceCase {
  std::string name;
  std::vector<std::string> arguments;
  std::uint32_t move_ms;
  std::size_t moves;
};

void PrintTo(const PaceCase& pace, std::ostream* out) { *out << pace.name; }

class WavePace : public WaveOutput, public ::testing::WithParamInterface<PaceCase> {};

// At another pace every tone still starts on its beat, now that pace apart,
// and sounds its share of the move, whole: as long as its samples. (Its fade
// is as short as the tone, so that at 50 ms a low tone's last half-period
// still holds a third of its peak: ends_abruptly is for the default's.)
TEST_P(WavePace, EveryToneStartsOnThePacesBeat) {
  if (!EMULATOR.empty()) {
    HANOI_LEAVE_OUT("the beat on the wave writer", BEAT_UNDER_AN_EMULATOR);
  }
  const Pace pace{GetParam().move_ms};
  std::vector<std::string> arguments{"--pace", std::to_string(pace.move_ms)};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const auto result = run_program(arguments);
  ASSERT_EQ(result.exit_status, 0) << result.err;

  const auto tones = find_tones(read_recording(wave_file()));
  ASSERT_EQ(tones.size(), GetParam().moves);
  const double tone_seconds = static_cast<double>(tone_sample_count(pace)) / BUFFER_RATE;
  for (std::size_t move = 0; move < tones.size(); ++move) {
    EXPECT_NEAR(tones[move].length, tone_seconds, 0.002) << "move " << move + 1;
  }
  const Spread intervals = spread_of(onset_intervals(tones));
  EXPECT_LE(intervals.deviation, 0.000'1);
  EXPECT_NEAR(intervals.mean, pace.move_ms / 1'000.0, 0.000'1);
  std::printf("[ figures  ] %s: %zu intervals between onsets: mean %.3f ms, standard deviation %.3f ms\n",
              GetParam().name.c_str(), tones.size() - 1, intervals.mean * 1e3, intervals.deviation * 1e3);
}

INSTANTIATE_TEST_SUITE_P(WaveOutput, WavePace,
                         ::testing::Values(PaceCase{"FiftyMilliseconds", {"5"}, 50, 31},
                                           PaceCase{"ASecond", {"--to", "5", "3"}, 1'000, 5}),
                         [](const auto& test) { return test.param.name; });

// + in the terminal view: the first move after it comes on the beat that the
// move before it ends on, and the beat goes on from there a step faster;
// the moves before it keep theirs. No two tones come closer than a gap.
TEST_F(WaveOutput, APaceKeyGoesOnAtTheNewPaceFromTheNextBeat) {
  if (!EMULATOR.empty()) {
    HANOI_LEAVE_OUT("the beat on the wave writer", BEAT_UNDER_AN_EMULATOR);
  }
  const Pace before{100};
  const Pace after = before.faster();
  PseudoTerminal terminal({80, 24});
  terminal.start(HANOI_PROGRAM, program_options({"--show", "--pace", std::to_string(before.move_ms), "5"}));
  // Once the run has drawn, and played a few moves, as a user would press it.
  ASSERT_TRUE(terminal.read_until([&] { return terminal.output().contains(" ms a move"); })) << terminal.output();
  terminal.read_for(std::chrono::milliseconds(6 * before.move_ms));
  terminal.type("+");
  const auto status = terminal.wait_for_end();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << terminal.output();

  const auto tones = find_tones(read_recording(wave_file()));
  ASSERT_EQ(tones.size(), 31U);
  // Where the pace changed: the first interval off the old pace, and the
  // first of the new one.
  const std::vector<double> intervals = onset_intervals(tones);
  const auto changed = static_cast<std::size_t>(
      std::ranges::find_if(intervals, [&](double interval) { return std::fabs(interval - 0.1) > 0.000'5; }) -
      intervals.begin());
  ASSERT_GE(changed, 2U);
  ASSERT_LT(changed + 8, intervals.size()) << "the pace changed late, or not at all";
  const Spread old_beat = spread_of({intervals.begin(), intervals.begin() + static_cast<std::ptrdiff_t>(changed)});
  const Spread new_beat = spread_of({intervals.begin() + static_cast<std::ptrdiff_t>(changed), intervals.end()});
  EXPECT_NEAR(old_beat.mean, before.move_ms / 1'000.0, 0.000'1);
  EXPECT_LE(old_beat.deviation, 0.000'1);
  EXPECT_NEAR(new_beat.mean, after.move_ms / 1'000.0, 0.000'1);
  EXPECT_LE(new_beat.deviation, 0.000'1);
  const double tone_seconds = static_cast<double>(tone_sample_count(after)) / BUFFER_RATE;
  EXPECT_NEAR(tones.back().length, tone_seconds, 0.002);
  std::printf("[ figures  ] onsets at %u ms: mean %.3f ms, SD %.3f ms; after +, at %u ms: mean %.3f ms, SD %.3f ms\n",
              before.move_ms, old_beat.mean * 1e3, old_beat.deviation * 1e3, after.move_ms, new_beat.mean * 1e3,
              new_beat.deviation * 1e3);
}

// The writer puts the file's sizes into its header only when the device is
// closed, which a run stopped by Ctrl-C still does: after about a second, the
// file is whole and holds the tones played so far.
TEST_F(WaveOutput, StoppedBySigintLeavesAWholeFileOfTheTonesPlayedSoFar) {
  RunningProcess program(HANOI_PROGRAM, program_options({"8"}));
  ASSERT_TRUE(program.wait_for_lines(7, std::chrono::seconds(20))) << program.err();
  // A tone starts up to two of OpenAL Soft's mixes after its line, on its
  // beat, and so the tone before the last line may still sound as that line
  // comes, for as much of those mixes as its gap does not cover. The stop
  // comes once that has passed, and a mix more: during the last line's tone.
  constexpr double MIX_SECONDS = 1'024.0 / 44'100.0;
  const std::chrono::duration<double> settled(3 * MIX_SECONDS + TONE_SECONDS - MOVE_SECONDS);
  std::this_thread::sleep_for(std::max(settled, std::chrono::duration<double>::zero()));
  program.send(SIGINT);
  const auto result = program.finish();
  EXPECT_EQ(result.signal, SIGINT) << "status " << result.exit_status << "\n" << result.err;
  EXPECT_EQ(wave_header_fault(wave_file()), std::nullopt);

  const std::size_t moves = split_lines(result.out).size() - 1;
  const auto tones = find_tones(read_recording(wave_file()));
  // The tone that the stop cut short may or may not have reached the file.
  ASSERT_GE(tones.size() + 1, moves);
  ASSERT_LE(tones.size(), moves);
  const std::array<std::size_t, 6> moved_discs{1, 2, 1, 3, 1, 2};
  for (std::size_t move = 0; move + 1 < moves && move < moved_discs.size(); ++move) {
    const double pitch = DISC_PITCH[moved_discs[move]];
    EXPECT_NEAR(tones[move].frequency, pitch, pitch * 0.01) << "move " << move + 1;
    EXPECT_NEAR(tones[move].length, TONE_SECONDS, 0.002) << "move " << move + 1;
  }
}

}  // namespace
}  // namespace hanoi::testing
