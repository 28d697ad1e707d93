// The tones of a run, played in the real program against the fake OpenAL
// library: each move's source and buffer, made, filled, played and deleted in
// order, and the samples that reach OpenAL. The failures of tested calls are
// swept in fault_sweep_test.cpp.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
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
  EXPECT_CALLS(run.calls, set_up() + tones(1, 3) + play_out() + release());
}

// Two whole runs' calls written out in full, read as plain text: what the
// program must call, and what the expected logs of the other tests are
// built to be. With HANOI_REWRITE_FIXTURES set (scripts/rewrite-fixtures),
// a file that differs from its model is written anew from the model, and the
// test fails all the same, so that the change is read in the diff before it
// is taken.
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
  const std::string file = std::string(FIXTURES_DIR "/") + log.file;
  const Calls literal = split_lines(read_file(file));
  if (std::getenv("HANOI_REWRITE_FIXTURES") != nullptr && literal != log.model) {
    std::string lines;
    for (const std::string& call : log.model) {
      lines += call + "\n";
    }
    write_file(file, lines);
    ADD_FAILURE() << "rewrote " << file << " from the model: read git diff before you commit it";
  }
  ASSERT_FALSE(literal.empty()) << file;
  const auto run = run_on_fake("2", {.settings = log.settings});
  EXPECT_EQ(run.process.exit_status, log.status) << run.process.err;
  EXPECT_EQ(run.process.out, log.out);
  // Shown at the file's own lines.
  const auto expect_as_in_file = [&](const char* text, const Calls& calls) {
    if (const auto same = same_calls(text, file.c_str(), calls, literal); !same) {
      ADD_FAILURE() << same.message();
    }
  };
  expect_as_in_file("run.calls", run.calls);
  expect_as_in_file("the model", log.model);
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
                                 set_up() + tone(1) + tone(2, Current::PerThread, Fault{"alBufferData", 2, 0xA003}) +
                                     release()}),
    [](const auto& test) { return std::string(test.param.name); });

const std::string DEVICE_LOST = "Failed to play sound: MURVO ERROR: ALC Invalid Device\n";

// The device is lost while tone 2 of 3 plays, or while the last one does: the
// loss is reported at the end of that tone, before any further line, as a
// failed tone, and the output is released after the tone's own source and
// buffer.
TEST(PlayTone, ReportsADeviceLostDuringAMiddleToneAsAFailedTone) {
  const auto run = run_on_fake("2", {.settings = {{"DISCONNECT", "2"}}});
  EXPECT_EQ(run.process.exit_status, 2);
  EXPECT_EQ(run.process.out, output_of(2, 2) + DEVICE_LOST);
  EXPECT_CALLS(run.calls, set_up() + tone(1) + tone(2, Current::PerThread, {}, 0, true) + release());
}

TEST(PlayTone, ReportsADeviceLostDuringTheLastToneAsAFailedTone) {
  const auto run = run_on_fake("2", {.settings = {{"DISCONNECT", "3"}}});
  EXPECT_EQ(run.process.exit_status, 2);
  EXPECT_EQ(run.process.out, output_of(2, 3) + DEVICE_LOST);
  EXPECT_CALLS(run.calls, set_up() + tones(1, 2) + tone(3, Current::PerThread, {}, 0, true) + release());
}

// `calls` without those that begin with `prefix`.
Calls without(Calls calls, const std::string& prefix) {
  std::erase_if(calls, [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
  return calls;
}

Calls set_up_offering(Answer disconnect, Answer device_clock) {
  return library_loaded() + extension_checks() + device_listing() + device_opening() +
         Calls{"alcCreateContext(device1, null) = context1", make_current_call(Current::PerThread)} +
         extension_check(DISCONNECT, disconnect, 0, "device1") + extension_check(DEVICE_CLOCK, device_clock, 0, "device1") +
         listener_placement();
}

// A device that cannot tell it was lost plays on in silence, as it always did.
TEST(PlayTone, WithoutTheDisconnectExtensionNeverAsksWhetherTheDeviceIsThere) {
  const auto run = run_on_fake(
      "2", {.settings = {{"DISCONNECT", "2"}, {"EXTENSIONS", "ALC_ENUMERATE_ALL_EXT,ALC_EXT_thread_local_context,"
                                                             "ALC_SOFT_device_clock"}}});
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_CALLS(run.calls, set_up_offering(Answer::NotOffered, Answer::Resolved) +
                           without(tones(1, 3), "alcGetIntegerv(device1, 0x313") + play_out() + release());
}

// A device that does not report its latency gets no wait at the end.
TEST(PlayTone, WithoutTheDeviceClockNeverAsksTheLatencyNorWaitsAtTheEnd) {
  const auto run = run_on_fake(
      "2", {.settings = {{"EXTENSIONS", "ALC_ENUMERATE_ALL_EXT,ALC_EXT_thread_local_context,ALC_EXT_disconnect"}}});
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_CALLS(run.calls, set_up_offering(Answer::Resolved, Answer::NotOffered) +
                           without(tones(1, 3), "alcGetInteger64vSOFT") + release());
}

struct PlayOutCase {
  const char* name;
  const char* latency_ns;
  const char* wait;  // the last sleep of the run
};

void PrintTo(const PlayOutCase& play_out, std::ostream* out) { *out << play_out.name; }

class PlayOut : public ::testing::TestWithParam<PlayOutCase> {};

// What the device reported during the last tone is how long the run waits
// before it closes the device, in whole milliseconds, rounded up, at most 0.5 s.
TEST_P(PlayOut, WaitsForTheLatencyReadDuringTheLastToneBeforeTheRelease) {
  const auto run = run_on_fake("1", {.settings = {{"LATENCY", GetParam().latency_ns}}});
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_CALLS_END_WITH(run.calls, Calls{GetParam().wait} + release());
}

INSTANTIATE_TEST_SUITE_P(PlayTone, PlayOut,
                         ::testing::Values(PlayOutCase{"Latency", "40000000", "sleep(40 ms)"},
                                           PlayOutCase{"PartOfAMillisecond", "40000001", "sleep(41 ms)"},
                                           PlayOutCase{"AtMostHalfASecond", "900000000", "sleep(500 ms)"}),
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
