// Where the tones stand, on the fake OpenAL library: each source placed at
// the peg its disc lands on before it plays (--spatial), and HRTF asked of
// the device (--hrtf), with what the run says where the device cannot give
// it. What real OpenAL Soft makes of them is tested on its loopback device
// (tests/render) and through a sound server (tests/sound_server).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <string>

#include "support/call_rules.hpp"
#include "support/fake_openal.hpp"
#include "support/process.hpp"
#include "tones.hpp"

namespace hanoi::testing {
namespace {

// The pegs as the fake logs their places: sqrt(42) from the listener at
// (1, 4, 5), which faces +z with +y up, so that its left is +x; peg 1 and
// peg 3 60 degrees off straight ahead.
const std::array<std::string, 4> PEG_PLACE{"", "6.61249, 4, 8.24037", "1, 4, 11.4807", "-4.61249, 4, 8.24037"};

// The pegs that the seven moves of three discs land on.
constexpr std::array<unsigned, 7> THREE_DISC_LANDINGS{3, 2, 2, 3, 1, 3, 3};

TEST(SoundStage, PlacesEachSourceAtThePegItsDiscLandsOnBeforeItPlays) {
  const auto run = run_on_fake(
      "3", {.settings = {{"EXTENSIONS", EXTENSIONS_WITHOUT_DEVICE_CLOCK}}, .options = {"--spatial"}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.err, "");
  EXPECT_EQ(split_lines(run.process.out).size(), 8U) << run.process.out;
  Calls tones;
  for (unsigned number = 1; number <= THREE_DISC_LANDINGS.size(); ++number) {
    const std::string& peg = PEG_PLACE.at(THREE_DISC_LANDINGS.at(number - 1));
    tones = tones + tone(number, {.clock = Clock::NotOffered, .place = peg});
  }
  EXPECT_CALLS(untimed(run.calls), set_up({.clock = Clock::NotOffered}) + tones + release());
}

// On the beat, the place comes between the clock's two readings around the
// play, as the attachment does.
TEST(SoundStage, PlacesTheSourcesOfARunOnItsBeat) {
  const auto run = run_on_fake("2", {.settings = {}, .options = {"--spatial"}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_CALLS(untimed(run.calls), set_up() + tone(1, {.place = PEG_PLACE[2]}) +
                                    tone(2, {.place = PEG_PLACE[3]}) + tone(3, {.place = PEG_PLACE[3]}) + play_out(3) +
                                    release());
}

// The place, like the source's other settings, is not tested for an AL error
// when it is set: the error stays pending, and the test after the next tone's
// alGenSources reports it, which ends the run as a failed tone.
TEST(SoundStage, APlaceThatFailsIsReportedAtTheNextTone) {
  const auto run = run_on_fake("2", {.settings = {{"AL_ERROR", "alSource3f:1:0xA003"}}, .options = {"--spatial"}});
  EXPECT_EQ(run.process.exit_status, 2) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(2, 2) + "Failed to play sound: MURVO ERROR: ALC Invalid Value\n");
  EXPECT_NE(std::find(run.calls.begin(), run.calls.end(), "alSource3f(1, 0x1004, " + PEG_PLACE[2] + ") ! AL 0xA003"),
            run.calls.end());
  EXPECT_CALLS_END_WITH(untimed(run.calls), tone(2, {.pending = 0xA003}) + release({.sounding = 1}));
}

// The listener's gain, once, after its place; at 100 the program sets none,
// and the run's calls are those without --volume.
TEST(SoundStage, AVolumeIsTheListenersGainSetOnceAfterItsPlace) {
  const Calls gain{make_current_call(Current::PerThread), "alListenerf(0x100A, 0.5)", "alGetError() = 0"};
  const auto halved = run_on_fake("2", {.settings = {}, .options = {"--volume", "50"}});
  ASSERT_EQ(halved.process.exit_status, 0) << halved.process.err;
  EXPECT_EQ(halved.process.out, output_of(2, 3));
  EXPECT_CALLS(untimed(halved.calls), set_up() + gain + tones(1, 3) + play_out(3) + release());
  const auto plain = run_on_fake("2", {.settings = {}, .options = {"--volume", "100"}});
  ASSERT_EQ(plain.process.exit_status, 0) << plain.process.err;
  EXPECT_CALLS(untimed(plain.calls), set_up() + tones(1, 3) + play_out(3) + release());
}

// A gain that OpenAL refuses ends the set-up as a listener's place does: the
// output released, status 1 and why, before any move.
TEST(SoundStage, AVolumeThatOpenAlRefusesEndsTheSetUp) {
  const auto run = run_on_fake("2", {.settings = {{"AL_ERROR", "alListenerf:1:0xA003"}}, .options = {"--volume", "200"}});
  EXPECT_EQ(run.process.exit_status, 1) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(2, 0));
  EXPECT_EQ(run.process.err, "hanoi: cannot open audio output: MURVO ERROR: ALC Invalid Value\n");
  const Calls refused{make_current_call(Current::PerThread), "alListenerf(0x100A, 2) ! AL 0xA003",
                       "alGetError() = 0xA003"};
  EXPECT_CALLS(run.calls, set_up() + refused + release());
}

// At another pace, without the device's clock: each tone's upload holds its
// share of the move, and the two sleeps after its play are that share and
// the rest of the move.
TEST(SoundStage, AtAnotherPaceEachToneUploadsItsShareAndSleepsTheMove) {
  const Pace pace{1'000};
  const auto run = run_on_fake(
      "2", {.settings = {{"EXTENSIONS", EXTENSIONS_WITHOUT_DEVICE_CLOCK}}, .options = {"--pace", "1000"}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(2, 3));
  const std::string upload = ", 0x1101, data, " + std::to_string(2 * tone_sample_count(pace)) + ", 44100)";
  std::size_t uploads = 0;
  for (const std::string& call : run.calls) {
    if (call.starts_with("alBufferData(")) {
      ++uploads;
      EXPECT_TRUE(call.ends_with(upload)) << call;
    }
  }
  EXPECT_EQ(uploads, 3U);
  EXPECT_TRUE(keeps_the_pace(run.calls, pace));
}

struct HrtfCase {
  std::string name;
  std::map<std::string, std::string> settings;
  Answer answer;  // to the check for ALC_SOFT_HRTF
  int status;     // ALC_HRTF_STATUS_SOFT, where it is offered
  std::string said;  // on standard error
};

void PrintTo(const HrtfCase& hrtf, std::ostream* out) { *out << hrtf.name; }

class AskedForHrtf : public ::testing::TestWithParam<HrtfCase> {};

// The run is complete in every case, its lines and tones as without --hrtf;
// a device that mixes without HRTF says so once, by the status it reports.
TEST_P(AskedForHrtf, RunsWithOrWithoutItAndSaysOnceWhereItIsNotGiven) {
  const HrtfCase& hrtf = GetParam();
  const auto run = run_on_fake("2", {.settings = hrtf.settings, .options = {"--hrtf"}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_EQ(run.process.err, hrtf.said);
  EXPECT_CALLS(untimed(run.calls),
               set_up_with_hrtf(hrtf.answer, hrtf.status) + tones(1, 3) + play_out(3) + release());
}

const std::string GOES_ON = "): the run goes on without it\n";

INSTANTIATE_TEST_SUITE_P(
    SoundStage, AskedForHrtf,
    ::testing::Values(
        HrtfCase{"Given", {}, Answer::Resolved, 1, ""},
        // Enabled, because the output needs it.
        HrtfCase{"Required", {{"HRTF_STATUS", "3"}}, Answer::Resolved, 3, ""},
        HrtfCase{"NotOffered",
                 {{"EXTENSIONS", "ALC_ENUMERATE_ALL_EXT,ALC_ENUMERATION_EXT,ALC_EXT_thread_local_context,"
                                 "ALC_EXT_disconnect,ALC_SOFT_device_clock"}},
                 Answer::NotOffered,
                 0,
                 "hanoi: no HRTF on this output (it offers no ALC_SOFT_HRTF" + GOES_ON},
        HrtfCase{"UnsupportedFormat",
                 {{"HRTF_STATUS", "5"}},
                 Answer::Resolved,
                 5,
                 "hanoi: no HRTF on this output (ALC_HRTF_STATUS_SOFT is ALC_HRTF_UNSUPPORTED_FORMAT_SOFT" + GOES_ON},
        HrtfCase{"Denied",
                 {{"HRTF_STATUS", "2"}},
                 Answer::Resolved,
                 2,
                 "hanoi: no HRTF on this output (ALC_HRTF_STATUS_SOFT is ALC_HRTF_DENIED_SOFT" + GOES_ON},
        HrtfCase{"UnknownStatus",
                 {{"HRTF_STATUS", "9"}},
                 Answer::Resolved,
                 9,
                 "hanoi: no HRTF on this output (ALC_HRTF_STATUS_SOFT is status 9" + GOES_ON}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace hanoi::testing
