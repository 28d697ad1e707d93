// Each output alone, through the one interface that the run sees: a render
// into a WAV file on the real loopback device, and a live output on OpenAL
// Soft's null backend. A tone goes down as a value and its start comes back
// with its move.
#include <sndfile.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/live_output.hpp"
#include "audio/output.hpp"
#include "audio/render_output.hpp"
#include "pace.hpp"
#include "stop.hpp"
#include "support/scratch_folder.hpp"
#include "tones.hpp"
#include "tower_moves.hpp"

namespace hanoi {
namespace {

using std::chrono::milliseconds;

// The waits sleep on the stop machinery's timer, as the program's do.
class TakingStopRequests : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    start_taking_stop_requests();
  }
  void TearDown() override { stop_taking_stop_requests(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TakingStopRequests);

class NoProgress final : public RenderProgress {
 public:
  void show(std::uint64_t /*rendered_ms*/) override {}
  void erase() override {}
};

bool no_device_line(std::string_view /*line*/) { return true; }

struct ToneStart {
  Move move;
  milliseconds at;
};

// The moves of a tower of `discs`, played on `output` at `pace`, each tone
// waited on until the next beat; the starts that the output told of.
std::vector<ToneStart> play_tower(RunOutput& output, std::uint32_t discs, Pace pace) {
  std::vector<ToneStart> starts;
  output.listen_to_tone_starts([&starts](const Move& move, milliseconds at) { starts.push_back({move, at}); });
  output.wait_until_playing([](StartWait /*wait*/) {});
  TowerMoves moves(discs, 1, 3, 1);
  for (auto move = moves.next(); move; move = moves.next()) {
    const auto played = output.play(tone_of(*move, pace, true));
    EXPECT_TRUE(played) << played.error().text();
    const auto waited = output.wait_for_next_beat();
    EXPECT_TRUE(waited) << waited.error().text();
  }
  return starts;
}

// The moves of a tower of `discs`, in their order.
std::vector<Move> moves_of(std::uint32_t discs) {
  std::vector<Move> all;
  TowerMoves moves(discs, 1, 3, 1);
  for (auto move = moves.next(); move; move = moves.next()) {
    all.push_back(*move);
  }
  return all;
}

std::vector<Move> moves_in(const std::vector<ToneStart>& starts) {
  std::vector<Move> moves;
  for (const ToneStart& start : starts) {
    moves.push_back(start.move);
  }
  return moves;
}

// The frames of the sound file at `path`, and its rate.
struct FileLength {
  sf_count_t frames = 0;
  int rate = 0;
};
FileLength length_of(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    return {};
  }
  sf_close(file);
  return {info.frames, info.samplerate};
}

// On one thread, and mixed ahead on two.
class RenderOutputOnThreads : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RenderOutputOnThreads, TellsEachToneStartWithItsMoveOnTheBeatAndWritesEveryMovesFrames) {
  const testing::ScratchFolder folder;
  const std::string path = folder.file("tower.wav");
  const Pace pace{100};
  const RenderedMoves rendered{.discs = 3, .pace = pace};
  auto output = open_render_output({path}, rendered, [] { return std::make_unique<NoProgress>(); },
                                   no_device_line, {}, GetParam());
  ASSERT_TRUE(output);

  const std::vector<ToneStart> starts = play_tower(**output, 3, pace);
  EXPECT_EQ((*output)->finish(RunOutcome::Complete).outcome, RunOutcome::Complete);
  output->reset();

  EXPECT_EQ(moves_in(starts), moves_of(3));
  for (std::size_t number = 0; number < starts.size(); ++number) {
    EXPECT_EQ(starts[number].at, milliseconds(pace.move_ms * number)) << "move " << number + 1;
  }
  const FileLength file = length_of(path);
  EXPECT_EQ(file.frames, sf_count_t{file.rate} * 7 * pace.move_ms / 1'000);
}

INSTANTIATE_TEST_SUITE_P(RenderOutput, RenderOutputOnThreads, ::testing::Values(1U, 2U),
                         [](const auto& test) { return test.param == 1 ? "OnOneThread" : "MixedAheadOnTwo"; });

TEST(LiveOutput, TellsEachToneStartWithItsMoveInTheRunsOrder) {
  auto output = open_live_output(no_device_line);
  ASSERT_TRUE(output) << output.error().error.text();
  const Pace pace{FASTEST_MOVE_MS};

  const std::vector<ToneStart> starts = play_tower(**output, 3, pace);
  const RunEnd end = (*output)->finish(RunOutcome::Complete);

  EXPECT_EQ(end.outcome, RunOutcome::Complete);
  EXPECT_FALSE(end.output_stopped);
  EXPECT_EQ(moves_in(starts), moves_of(3));
  // Each on its beat, later than the last: how much later is the grid's to
  // say (the beat tests hear it).
  for (std::size_t number = 1; number < starts.size(); ++number) {
    EXPECT_GT(starts[number].at, starts[number - 1].at) << "move " << number + 1;
  }
}

}  // namespace
}  // namespace hanoi
