// Where each tone of a render is heard, on the real OpenAL Soft's loopback
// device, read back with libsndfile: how loud it is in each channel, and,
// with HRTF, which ear it reaches first, for the peg that its disc lands on
// (--spatial), or for all tones at the origin.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_file.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"
#include "support/tone_figures.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

// The pegs that the seven moves of three discs land on.
constexpr std::array<int, 7> LANDINGS{3, 2, 2, 3, 1, 3, 3};

// OpenAL Soft's mixer fades a source in over a frame or so; its HRTF filters
// delay the ear that a tone reaches first by a constant of their own for
// each direction: 1 frame more for a tone on peg 1 or 3, 9 (0.2 ms) straight
// ahead, 11 (0.25 ms) from the origin.
constexpr std::size_t MIXER_FRAMES = 4;
constexpr std::size_t HRTF_FRAMES = 12;

// Where a tone rises above the 16-bit samples' last bit.
constexpr float FIRST_SOUND = 2.0F / 32'768.0F;

// Where tone `move` rises in `channel`: from a little before its frame on the
// grid to its end.
std::optional<std::size_t> onset_in(const std::vector<float>& channel, std::size_t move) {
  const auto grid = static_cast<std::size_t>(frames_of_moves(move));
  for (std::size_t i = grid - std::min<std::size_t>(grid, 50); i < channel.size() && i < grid + TONE_SAMPLES; ++i) {
    if (std::fabs(channel[i]) > FIRST_SOUND) {
      return i;
    }
  }
  return std::nullopt;
}

// How one tone is heard.
struct Heard {
  Balance balance;
  double level = 0.0;  // both channels together
  std::optional<std::size_t> left_onset;
  std::optional<std::size_t> right_onset;

  [[nodiscard]] double left_over_right() const { return balance.left / balance.right; }
  // Frames by which the tone reaches the left ear before the right, where it
  // reaches both.
  [[nodiscard]] std::optional<long> left_lead() const {
    if (!left_onset || !right_onset) {
      return std::nullopt;
    }
    return static_cast<long>(*right_onset) - static_cast<long>(*left_onset);
  }
};

std::ostream& operator<<(std::ostream& out, const Heard& heard) {
  return out << "left " << heard.balance.left << ", right " << heard.balance.right << ", onsets "
             << (heard.left_onset ? std::to_string(*heard.left_onset) : "none") << " and "
             << (heard.right_onset ? std::to_string(*heard.right_onset) : "none");
}

// The three discs rendered with `options` on the null backend's listing,
// each tone as it is heard.
std::vector<Heard> render_heard(const std::vector<std::string>& options) {
  const ScratchFolder folder;
  const std::string file = folder.file("three.wav");
  ProcessOptions render;
  render.arguments = options;
  render.arguments.insert(render.arguments.end(), {"--render", file, "3"});
  render.environment = {{"ALSOFT_DRIVERS", "null"}};
  const auto result = run_process(HANOI_PROGRAM, render);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "") << "OpenAL Soft's loopback device gives HRTF";
  const Recording recording = read_recording(file);
  const auto tones = find_tones(recording);
  EXPECT_EQ(tones.size(), LANDINGS.size());
  std::vector<Heard> heard;
  for (std::size_t move = 0; move < tones.size() && move < LANDINGS.size() && recording.channels.size() == 2;
       ++move) {
    const Balance balance = balance_of(recording, tones[move]);
    heard.push_back({balance, std::hypot(balance.left, balance.right), onset_in(recording.channels[0], move),
                     onset_in(recording.channels[1], move)});
  }
  return heard;
}

// The run without options, which every case is held against: rendered once.
const std::vector<Heard>& plain_run() {
  static const std::vector<Heard> plain = render_heard({});
  return plain;
}

struct StageCase {
  std::string name;
  std::vector<std::string> options;
  bool spatial;
  bool hrtf;
};

void PrintTo(const StageCase& stage, std::ostream* out) { *out << stage.name; }

class RenderedStage : public ::testing::TestWithParam<StageCase> {};

// At its peg, a tone is louder on its side, and with HRTF reaches the ear on
// its side first, at a level near that of the tone at the origin. Without
// its peg, every tone stands at the origin, behind, below and a little to
// the right, and is heard the same.
TEST_P(RenderedStage, EachToneIsHeardFromWhereItStands) {
  const StageCase& stage = GetParam();
  const auto& plain = plain_run();
  const auto heard = stage.options.empty() ? plain : render_heard(stage.options);
  ASSERT_EQ(plain.size(), LANDINGS.size());
  ASSERT_EQ(heard.size(), LANDINGS.size());
  for (std::size_t move = 0; move < heard.size(); ++move) {
    const Heard& tone = heard[move];
    const int peg = LANDINGS.at(move);
    SCOPED_TRACE("move " + std::to_string(move + 1) + ", landing on peg " + std::to_string(peg));
    SCOPED_TRACE(::testing::PrintToString(tone));
    const double level = tone.level / plain[move].level;
    EXPECT_GE(level, 0.5);
    EXPECT_LE(level, 2.0);

    // On the grid, or the filters' delay after it.
    const auto grid = static_cast<std::size_t>(frames_of_moves(move));
    const auto first = std::min(tone.left_onset.value_or(SIZE_MAX), tone.right_onset.value_or(SIZE_MAX));
    ASSERT_NE(first, SIZE_MAX);
    EXPECT_GE(first, grid);
    EXPECT_LE(first, grid + MIXER_FRAMES + (stage.hrtf ? HRTF_FRAMES : 0));

    if (!stage.spatial) {
      // The plain run's balance, the one the guide gives: 0.054 of full
      // scale at the peak on the left and 0.078 on the right.
      EXPECT_NEAR(tone.left_over_right(), stage.hrtf ? heard[0].left_over_right() : 0.69, 0.02);
      EXPECT_EQ(tone.left_lead(), heard[0].left_lead());
    } else if (peg == 2) {
      EXPECT_GE(tone.left_over_right(), 0.8);
      EXPECT_LE(tone.left_over_right(), 1.25);
      if (stage.hrtf) {
        ASSERT_TRUE(tone.left_lead());
        EXPECT_LE(std::abs(*tone.left_lead()), 2);
      }
    } else {
      // OpenAL Soft's stereo mix pans a source beyond its speakers' 30
      // degrees fully to one side; HRTF takes a head's shadow, which at these
      // low pitches dims the far ear by a third.
      const double louder_on_its_side = peg == 1 ? tone.left_over_right() : 1.0 / tone.left_over_right();
      EXPECT_GE(louder_on_its_side, stage.hrtf ? 1.25 : 1.5);
      if (stage.hrtf) {
        // The interaural time difference: at least 0.23 ms.
        ASSERT_TRUE(tone.left_lead());
        EXPECT_GE(peg == 1 ? *tone.left_lead() : -*tone.left_lead(), 10);
      }
    }
    const std::string lead = tone.left_lead() ? "the left ear leads by " + std::to_string(*tone.left_lead()) + " frames"
                                              : "one ear hears nothing";
    std::printf("[ figures  ] %s, move %zu on peg %d: left/right %.3f, level %.2f of the plain run's, "
                "onset %zu frames after the grid, %s\n",
                stage.name.c_str(), move + 1, peg, tone.left_over_right(), level, first - grid,
                lead.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderedStage,
                         ::testing::Values(StageCase{"Plain", {}, false, false},
                                           StageCase{"Spatial", {"--spatial"}, true, false},
                                           StageCase{"SpatialWithHrtf", {"--spatial", "--hrtf"}, true, true},
                                           StageCase{"HrtfAlone", {"--hrtf"}, false, true}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace hanoi::testing
