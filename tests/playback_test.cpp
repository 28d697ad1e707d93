// The tones of a run, played in the real program against the fake OpenAL
// library: each move's source and buffer, made, filled, played and deleted in
// order, and the samples that reach OpenAL. The failures of tested calls are
// swept in fault_sweep_test.cpp.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "puzzle.hpp"
#include "support/fake_openal.hpp"
#include "tones.hpp"

namespace hanoi::testing {
namespace {

// Source before buffer, a fresh pair per move, both deleted before the next
// move and nothing of them left at the end.
TEST(PlayTone, GivesEachMoveItsOwnSourceAndBufferAndDeletesBothBeforeTheNext) {
  const auto run = run_on_fake("2");
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_EQ(run.process.err, "");
  EXPECT_EQ(run.calls, set_up() + tones(1, 3) + release());
}

std::string bytes_of(const std::vector<std::int16_t>& samples) {
  std::string bytes(samples.size() * sizeof(std::int16_t), '\0');
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

TEST(PlayTone, UploadsTheToneOfEachMovesDisc) {
  const ScratchFolder uploads;
  const auto run = run_on_fake("2", {.settings = {{"SAMPLES", uploads.path()}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  const std::array<std::uint32_t, 3> discs{1, 2, 1};
  for (std::size_t move = 0; move < discs.size(); ++move) {
    const auto expected = bytes_of(tone_samples(note_frequency(discs[move]), TONE_MS));
    const auto uploaded = read_file(uploads.file("buffer" + std::to_string(move + 1) + ".raw"));
    // Not EXPECT_EQ: a difference would print both blocks of 11,000 bytes.
    EXPECT_TRUE(uploaded == expected) << "move " << move + 1 << ": " << uploaded.size() << " bytes uploaded";
  }
}

}  // namespace
}  // namespace hanoi::testing
