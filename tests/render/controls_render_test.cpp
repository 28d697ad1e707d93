// Renders at another pace, of some of the moves, at another volume: the real
// program on the real OpenAL Soft's loopback device, its files read back
// through libsndfile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/render_support.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"
#include "support/shell.hpp"
#include "support/tone_figures.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

struct PaceCase {
  const char* name;
  std::uint32_t move_ms;
};

void PrintTo(const PaceCase& pace, std::ostream* out) { *out << pace.name; }

class RenderAtAPace : public ::testing::TestWithParam<PaceCase> {
 protected:
  ScratchFolder folder_;
};

// The file lasts the moves times the pace, each tone begins on the pace's
// grid, and sounds its share of the move.
TEST_P(RenderAtAPace, LastsTheMovesTimesThePaceWithEachToneOnItsGrid) {
  const Pace pace{GetParam().move_ms};
  const std::string file = folder_.file("paced.wav");
  const auto rendered = run_on_null_backend({"--render", file, "--pace", std::to_string(pace.move_ms), "3"});
  ASSERT_EQ(rendered.exit_status, 0) << rendered.err;
  EXPECT_EQ(split_lines(rendered.out).size(), 8U) << rendered.out;

  const Recording recording = read_recording(file);
  EXPECT_EQ(recording.samples.size(), frame_at(std::uint64_t{7} * pace.move_ms, FILE_RATE));
  const auto tones = find_tones(recording);
  ASSERT_EQ(tones.size(), 7U);
  const double tone_seconds = static_cast<double>(tone_sample_count(pace)) / BUFFER_RATE;
  for (std::size_t move = 0; move < tones.size(); ++move) {
    const double beat = static_cast<double>(frame_at(move * pace.move_ms, FILE_RATE)) / FILE_RATE;
    EXPECT_NEAR(tones[move].start, beat, 0.0002) << "move " << move + 1;
    EXPECT_NEAR(tones[move].length, tone_seconds, 0.002) << "move " << move + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderAtAPace,
                         ::testing::Values(PaceCase{"Fastest", FASTEST_MOVE_MS}, PaceCase{"Fifty", 50},
                                           PaceCase{"ASecond", 1'000}),
                         [](const auto& test) { return std::string(test.param.name); });

class RenderControls : public ::testing::Test {
 protected:
  ScratchFolder folder_;
};

// Moves 4 to 6 of three discs: their lines as a live run prints them, and
// their tones alone, from the file's start.
TEST_F(RenderControls, OfSomeMovesBeginsAtTheFirstWithTheLinesOfALiveRun) {
  const std::string file = folder_.file("some.wav");
  const auto rendered = run_on_null_backend({"--render", file, "--from", "4", "--to", "6", "3"});
  ASSERT_EQ(rendered.exit_status, 0) << rendered.err;
  const auto live = run_on_null_backend({"--from", "4", "--to", "6", "3"});
  ASSERT_EQ(live.exit_status, 0) << live.err;
  EXPECT_EQ(rendered.out, live.out);
  EXPECT_EQ(rendered.out,
            "Found device: No Output\n"
            "Moving disc size 3/3 from 1 to 3\n"
            "Moving disc size 1/1 from 2 to 1\n"
            "Moving disc size 2/2 from 2 to 3\n");

  const Recording recording = read_recording(file);
  EXPECT_EQ(recording.samples.size(), frames_of_moves(3));
  const auto tones = find_tones(recording);
  ASSERT_EQ(tones.size(), 3U);
  // Discs 3, 1 and 2, each at its pitch, played sharp.
  const std::vector<double> pitches{311.13 * SHARP, 277.18 * SHARP, 293.66 * SHARP};
  for (std::size_t move = 0; move < tones.size(); ++move) {
    EXPECT_NEAR(tones[move].start, static_cast<double>(frames_of_moves(move)) / FILE_RATE, 0.0002);
    EXPECT_NEAR(tones[move].frequency, pitches[move], pitches[move] * 0.01) << "move " << move + 4;
  }
}

// Its status line on a terminal counts from the first move rendered, of all
// the tower's moves.
TEST_F(RenderControls, OfSomeMovesCountsItsProgressFromTheFirst) {
  const auto result = on_a_terminal(program_in_shell() + " --render '" + folder_.file("some.wav") +
                                    "' --from 4000 --to 4095 12 >'" + folder_.file("moves.txt") + "'");
  if (!result) {
    return;
  }
  ASSERT_EQ(result->exit_status, 0) << result->out;
  EXPECT_EQ(split_lines(read_file(folder_.file("moves.txt"))).size(), 97U);
  EXPECT_NE(result->out.find("\rhanoi: move 4000 of 4095, "), std::string::npos) << result->out;
  EXPECT_EQ(result->out.find("hanoi: move 1 of"), std::string::npos) << result->out;
}

// The volume scales the mix: 100 is the render without it to the byte, 0 is
// silence, and 50 and 200 halve and double every peak. OpenAL Soft dithers
// a 16-bit mix, so each sample may be a bit off, as the gaps of every
// render are.
constexpr double DITHER = 1.0 / 32'768.0;

TEST_F(RenderControls, AtAVolumeScalesEveryPeakAndLeavesTheDefaultAsItWas) {
  const auto rendered_at = [this](const std::string& volume) {
    const std::string file = folder_.file("volume-" + volume + ".wav");
    std::vector<std::string> arguments{"--render", file, "2"};
    if (!volume.empty()) {
      arguments.insert(arguments.end(), {"--volume", volume});
    }
    const auto rendered = run_on_null_backend(arguments);
    EXPECT_EQ(rendered.exit_status, 0) << rendered.err;
    return file;
  };
  const std::string plain = rendered_at("");
  EXPECT_EQ(read_file(rendered_at("100")), read_file(plain));

  const Recording full = read_recording(plain);
  const auto tones = find_tones(full);
  ASSERT_EQ(tones.size(), 3U);
  const float full_peak = peak_of(full.samples);
  for (const auto& channel : read_recording(rendered_at("0")).channels) {
    EXPECT_LE(peak_of(channel), DITHER);
  }
  for (const auto& [volume, share] : {std::pair{"50", 0.5}, std::pair{"200", 2.0}}) {
    const Recording scaled = read_recording(rendered_at(volume));
    ASSERT_EQ(scaled.samples.size(), full.samples.size());
    for (std::size_t channel = 0; channel < full.channels.size(); ++channel) {
      const auto& ours = scaled.channels.at(channel);
      const auto& theirs = full.channels.at(channel);
      EXPECT_NEAR(peak_of(ours), share * peak_of(theirs), 2.5 * DITHER) << volume << "%, channel " << channel;
      // Sample by sample, within the rounding and the dither of the 16-bit file.
      double farthest = 0.0;
      for (std::size_t i = 0; i < ours.size(); ++i) {
        farthest = std::max(farthest, std::fabs(ours[i] - share * theirs[i]));
      }
      EXPECT_LE(farthest, 2.5 * DITHER) << volume << "%, channel " << channel;
    }
    EXPECT_NEAR(peak_of(scaled.samples), share * full_peak, 5.0 * DITHER) << volume << "%";
  }
}

}  // namespace
}  // namespace hanoi::testing
