// The tones of a run, played in the real program against the fake OpenAL
// library: each move's source and buffer, made, filled, played and deleted in
// order, and the samples that reach OpenAL. The failures of tested calls are
// swept in fault_sweep_test.cpp.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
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
  EXPECT_EQ(run.calls, set_up() + tones(1, 3) + play_out() + release());
}

// Two whole runs' calls written out in full, read as plain text: what the
// program must call, and what the expected logs of the other tests are
// built to be.
struct LiteralLog {
  const char* name;
  const char* file;
  std::map<std::string, std::string> settings;
  int status;
  std::string out;
  Calls model;
};

void PrintTo(const LiteralLog& log, std::ostream* out) { *out << log.name; }

class LiteralCallLog : public ::testing::TestWithParam<LiteralLog> {};

TEST_P(LiteralCallLog, IsWhatTheProgramCallsAndWhatTheTestsExpect) {
  const LiteralLog& log = GetParam();
  const Calls literal = split_lines(read_file(std::string(FIXTURES_DIR "/") + log.file));
  ASSERT_FALSE(literal.empty()) << log.file;
  const auto run = run_on_fake("2", {.settings = log.settings});
  EXPECT_EQ(run.process.exit_status, log.status) << run.process.err;
  EXPECT_EQ(run.process.out, log.out);
  EXPECT_EQ(run.calls, literal);
  EXPECT_EQ(log.model, literal);
}

INSTANTIATE_TEST_SUITE_P(
    PlayTone, LiteralCallLog,
    ::testing::Values(LiteralLog{"TwoDiscs", "two_discs.log", {}, 0, output_of(2, 3),
                                 set_up() + tones(1, 3) + play_out() + release()},
                      LiteralLog{"UploadFailsAtToneTwo",
                                 "two_discs_upload_fails_at_tone_2.log",
                                 {{"AL_ERROR", "alBufferData:2:0xA003"}},
                                 2,
                                 output_of(2, 2) + "Failed to play sound: MURVO ERROR: ALC Invalid Value\n",
                                 set_up() + tone(1) + tone(2, Current::PerThread, Fault{"alBufferData", 2, 0xA003})}),
    [](const auto& test) { return std::string(test.param.name); });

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
