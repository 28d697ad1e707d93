// A run with its tones at their pegs (--spatial), heard as a desktop user
// hears it: through OpenAL Soft's pulse backend into a private PulseAudio,
// whose null sink's monitor is recorded in stereo. Each tone is louder on the
// side of the peg that its disc lands on.
//
// Each test prints the figures it saw on lines that begin "[ figures  ]".

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "sound_server/heard_run.hpp"
#include "sound_server/sound_server.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

// The pegs that the seven moves of three discs land on.
constexpr std::array<int, 7> LANDINGS{3, 2, 2, 3, 1, 3, 3};

struct StageCase {
  std::string name;
  std::vector<std::string> options;  // before the disc count
  bool hrtf;
  // How much louder a tone on peg 1 or 3 is at least on its side: with HRTF,
  // the far ear hears it a third quieter at these pitches.
  double louder_on_its_side;
};

void PrintTo(const StageCase& stage, std::ostream* out) { *out << stage.name; }

class HeardAtThePegs : public ::testing::TestWithParam<StageCase> {};

TEST_P(HeardAtThePegs, EachToneIsLouderOnTheSideOfItsPeg) {
  const StageCase& stage = GetParam();
  if (stage.hrtf && !EMULATOR.empty()) {
    HANOI_LEAVE_OUT("the HRTF run through a sound server",
                    "under qemu-user OpenAL Soft's HRTF mix takes nearly half a core (a render of 6 discs, 10.5 s of "
                    "sound, takes 4.5 s, against 0.1 s natively), and on a loaded machine the stream runs dry and "
                    "the tones break up; the native build's suite runs it");
  }
  // The run recorded in stereo.
  const SoundServer server(ServerKind::PulseAudio);
  std::vector<std::string> arguments = stage.options;
  arguments.emplace_back("3");
  const HeardRun heard = hear_run(server, arguments);
  const ProcessResult& program = heard.program;
  const Recording& recording = heard.recordings.front();
  const auto& tones = heard.tones;

  ASSERT_EQ(program.exit_status, 0) << program.err;
  // PulseAudio's null sink takes HRTF as any stereo output does.
  EXPECT_EQ(program.err.find("hanoi: "), std::string::npos) << program.err;
  EXPECT_EQ(split_lines(program.out).size(), 8U) << program.out;
  ASSERT_EQ(tones.size(), LANDINGS.size()) << describe(tones);
  // Each tone louder on the side of its peg, and even ahead.
  std::string joined;
  for (const std::string& option : stage.options) {
    joined += (joined.empty() ? "" : " ") + option;
  }
  for (std::size_t move = 0; move < tones.size(); ++move) {
    const int peg = LANDINGS.at(move);
    const Balance balance = balance_of(recording, tones[move]);
    const double left_over_right = balance.left / balance.right;
    SCOPED_TRACE("move " + std::to_string(move + 1) + " on peg " + std::to_string(peg) + ": left " +
                 std::to_string(balance.left) + ", right " + std::to_string(balance.right));
    if (peg == 2) {
      EXPECT_GE(left_over_right, 0.8);
      EXPECT_LE(left_over_right, 1.25);
    } else {
      EXPECT_GE(peg == 1 ? left_over_right : 1.0 / left_over_right, stage.louder_on_its_side);
    }
    std::printf("[ figures  ] PulseAudio, hanoi %s 3: move %zu on peg %d, left %.4f, right %.4f of full scale\n",
                joined.c_str(), move + 1, peg, balance.left, balance.right);
  }
}

INSTANTIATE_TEST_SUITE_P(SoundServer, HeardAtThePegs,
                         ::testing::Values(StageCase{"Spatial", {"--spatial"}, false, 1.5},
                                           StageCase{"SpatialWithHrtfOnTheNamedOutput",
                                                     {"--spatial", "--hrtf", "--device", "Null Output"}, true,
                                                     1.25}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace hanoi::testing
