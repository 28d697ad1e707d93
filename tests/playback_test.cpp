// The tones of a run, played in the real program against the fake OpenAL
// library: each move's source and buffer, made, filled, played and deleted in
// order, and the samples that reach OpenAL. The failures of tested calls are
// swept in fault_sweep_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <regex>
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
  EXPECT_CALLS(run.calls, set_up() + tones(1, 3) + play_out(3) + release());
}

// Whole runs' calls written out in full, read as plain text: what the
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
                                 set_up() + tones(1, 3) + play_out(3) + release()},
                      LiteralLog{"TwoDiscsWithoutTheDeviceClock",
                                 "two_discs_without_device_clock.log",
                                 {{"EXTENSIONS", EXTENSIONS_WITHOUT_DEVICE_CLOCK}},
                                 0,
                                 output_of(2, 3),
                                 set_up(Current::PerThread, Clock::NotOffered) +
                                     tones(1, 3, Current::PerThread, Clock::NotOffered) + release()},
                      LiteralLog{"UploadFailsAtToneTwo",
                                 "two_discs_upload_fails_at_tone_2.log",
                                 {{"AL_ERROR", "alBufferData:2:0xA003"}},
                                 2,
                                 output_of(2, 2) + "Failed to play sound: MURVO ERROR: ALC Invalid Value\n",
                                 set_up() + tone(1) + tone(2, Current::PerThread, Fault{"alBufferData", 2, 0xA003}) +
                                     release(Current::PerThread, NOTHING_LEFT, 1)}),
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

Calls set_up_offering(Answer disconnect, Clock clock) {
  return library_loaded() + extension_checks() + device_listing() + device_opening() +
         Calls{"alcCreateContext(device1, null) = context1", make_current_call(Current::PerThread)} +
         extension_check(DISCONNECT, disconnect, 0, "device1") + device_clock_check(clock) + listener_placement();
}

// A device that cannot tell it was lost plays on in silence, as it always did.
TEST(PlayTone, WithoutTheDisconnectExtensionNeverAsksWhetherTheDeviceIsThere) {
  const auto run = run_on_fake(
      "2", {.settings = {{"DISCONNECT", "2"}, {"EXTENSIONS", "ALC_ENUMERATE_ALL_EXT,ALC_EXT_thread_local_context,"
                                                             "ALC_SOFT_device_clock"}}});
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_CALLS(run.calls, set_up_offering(Answer::NotOffered, Clock::Offered) +
                           without(tones(1, 3), "alcGetIntegerv(device1, 0x313") + play_out(3) + release());
}

// A device without a clock plays every tone as it always did: uploaded just
// as it is, 11,000 bytes, and without asking the latency, or waiting for it
// at the end. The literal log of such a run (two_discs_without_device_clock)
// is what the program called before it knew of beats.
TEST(PlayTone, WithoutTheDeviceClockUploadsEachToneAsItIsAndNeverAsksTheClock) {
  const auto run = run_on_fake("2", {.settings = {{"EXTENSIONS", EXTENSIONS_WITHOUT_DEVICE_CLOCK}}});
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_CALLS(run.calls, set_up_offering(Answer::Resolved, Clock::NotOffered) +
                           tones(1, 3, Current::PerThread, Clock::NotOffered) + release());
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

// With the clock or without, each move's tone reaches OpenAL bit for bit,
// after the silence that puts it on its beat, all zeros, or none.
TEST(PlayTone, UploadsTheToneOfEachMovesDiscAfterItsSilence) {
  for (const Clock clock : {Clock::Offered, Clock::NotOffered}) {
    SCOPED_TRACE(clock == Clock::Offered ? "with the clock" : "without the clock");
    const ScratchFolder uploads;
    std::map<std::string, std::string> settings{{"SAMPLES", uploads.path()}};
    if (clock == Clock::NotOffered) {
      settings["EXTENSIONS"] = EXTENSIONS_WITHOUT_DEVICE_CLOCK;
    }
    const auto run = run_on_fake("2", {.settings = settings});
    ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
    const std::array<std::uint32_t, 3> discs{1, 2, 1};
    for (std::size_t move = 0; move < discs.size(); ++move) {
      const auto expected = bytes_of(tone_samples(note_frequency(discs[move]), TONE_MS));
      const auto uploaded = read_file(uploads.file("buffer" + std::to_string(move + 1) + ".raw"));
      ASSERT_GE(uploaded.size(), expected.size()) << "move " << move + 1;
      const std::size_t silence = uploaded.size() - expected.size();
      EXPECT_EQ(silence > 0, clock == Clock::Offered) << "move " << move + 1;
      // Not EXPECT_EQ: a difference would print both blocks of 11,000 bytes.
      EXPECT_TRUE(uploaded.substr(0, silence) == std::string(silence, '\0')) << "move " << move + 1;
      EXPECT_TRUE(uploaded.substr(silence) == expected) << "move " << move + 1 << ": " << uploaded.size()
                                                        << " bytes uploaded";
    }
  }
}

// One tone as the log shows it: the mix that the clock read before its
// upload stood at, and the frames of silence ahead of its samples.
struct LoggedTone {
  std::int64_t mix;
  std::int64_t silence;
};

// The tones of a run on the fake's clock at 44.1 kHz, from its log.
std::vector<LoggedTone> logged_tones(const Calls& calls) {
  const std::string clock_read = "alcGetInteger64vSOFT(device1, 0x1600, 1, {";
  const std::regex upload(R"(alBufferData\(\d+, 0x1101, data, (\d+), 44100\))");
  std::vector<LoggedTone> tones;
  std::int64_t mix = -1;
  for (const std::string& call : calls) {
    std::smatch bytes;
    if (call.starts_with(clock_read)) {
      const long long nanoseconds = std::stoll(call.substr(clock_read.size()));
      mix = (nanoseconds * 44'100 + 999'999'999) / 1'000'000'000;  // as the clock rounds them down
    } else if (std::regex_match(call, bytes, upload)) {
      tones.push_back({mix, (std::stoll(bytes[1]) - 11'000) / 2});
    }
  }
  return tones;
}

// The frames of 166 ms beats from the first, to the nearest frame.
std::int64_t beats_in_frames(std::int64_t beats) { return (beats * 7'320'600 + 500) / 1'000; }

// The program reads the device's mix before each upload, and puts the tone's
// samples after as much silence as lies from that mix to its beat: the first
// beat a mix after the first tone's mix (1,026 frames, from the refresh of 43
// a second), every next one 166 ms on, whatever mix the clock stands at.
TEST(PlayTone, PutsAheadOfEachToneTheSilenceFromTheMixItsClockReadToItsBeat) {
  // Jumps of the clock that move the device within a mix or two of the
  // program's time, either way, and keep every beat.
  for (const char* jumps : {"", "9:20,15:-30,21:10"}) {
    SCOPED_TRACE(std::string("clock jumps ") + jumps);
    const auto run = run_on_fake("3", {.settings = {{"CLOCK_JUMP", jumps}}});
    ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
    const auto tones = logged_tones(run.calls);
    ASSERT_EQ(tones.size(), 7U);
    EXPECT_EQ(tones[0].silence, 1'026);
    for (std::size_t tone = 0; tone < tones.size(); ++tone) {
      EXPECT_EQ(tones[tone].mix + tones[tone].silence,
                tones[0].mix + 1'026 + beats_in_frames(static_cast<std::int64_t>(tone)))
          << "tone " << tone + 1;
    }
  }
}

// The run reads the clock six times before its first tone, as it waits for it
// to move; then each tone reads it before its upload and after its play, and
// from the second on once more as the tone before it goes. A tone whose beat
// has passed starts at once; one held up for more than three mixes fixes the
// beats anew from itself, a mix after its own mix, as the first tone does,
// and the tones after it keep those.
TEST(PlayTone, StartsAToneWhoseBeatPassedAtOnceAndAfterAHoldUpKeepsTheBeatFromIt) {
  const auto run = run_on_fake("3", {.settings = {{"CLOCK_JUMP", "12:40,15:-40,18:500"}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  const auto tones = logged_tones(run.calls);
  ASSERT_EQ(tones.size(), 7U);
  EXPECT_EQ(tones[2].silence, 0) << "tone 3, a mix late";
  EXPECT_EQ(tones[3].mix + tones[3].silence, tones[0].mix + 1'026 + beats_in_frames(3)) << "tone 4, on its beat";
  EXPECT_EQ(tones[4].silence, 0) << "tone 5, held up";
  for (std::size_t tone = 5; tone < tones.size(); ++tone) {
    EXPECT_EQ(tones[tone].mix + tones[tone].silence,
              tones[4].mix + 1'026 + beats_in_frames(static_cast<std::int64_t>(tone - 4)))
        << "tone " << tone + 1;
  }
}

// The program's sleeps in `calls`, in milliseconds: the looks before the
// first tone, and the others.
struct Sleeps {
  std::vector<int> before_the_first_tone;
  std::vector<int> after;
};

Sleeps sleeps_of(const Calls& calls) {
  const std::regex sleep(R"(sleep\((\d+) ms\))");
  Sleeps sleeps;
  bool toned = false;
  for (const std::string& call : calls) {
    std::smatch milliseconds;
    toned = toned || call.starts_with("alGenSources");
    if (std::regex_match(call, milliseconds, sleep)) {
      (toned ? sleeps.after : sleeps.before_the_first_tone).push_back(std::stoi(milliseconds[1]));
    }
  }
  return sleeps;
}

const std::string START_WAIT_SAID = "hanoi: waiting for the sound output to start playing: it has taken no sound yet\n";

// A device that starts as a sound server's stream does: its buffer filled
// with three mixes at once, at the first two readings, and then its clock
// still for 1.7 s. The run waits before its first move, a look at a time,
// until the clock moves a mix after that, and says why once it has waited
// half a second; from there each tone takes its sleep and its gap's and no
// more, and the moves keep their pace, as on a device that plays from the
// start.
TEST(PlayTone, WaitsBeforeTheFirstMoveForAnOutputThatIsNotPlayingYetAndThenKeepsThePace) {
  const auto run = run_on_fake("2", {.settings = {{"CLOCK_START", "3:1700"}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_EQ(run.process.err, START_WAIT_SAID);
  const Sleeps sleeps = sleeps_of(run.calls);
  EXPECT_EQ(sleeps.before_the_first_tone, std::vector<int>(345, 5)) << "1,725 ms, the first look after 1,723";
  EXPECT_EQ(sleeps.after, (std::vector<int>{125, 41, 125, 41, 125, 41, 25}));
}

// An output that has not started in 5 s: the run says so, and makes its
// moves all the same.
TEST(PlayTone, GivesUpTheWaitForAnOutputThatDoesNotStartAndSaysSo) {
  const auto run = run_on_fake("1", {.settings = {{"CLOCK_START", "3:60000"}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(1, 1));
  EXPECT_EQ(run.process.err,
            START_WAIT_SAID + "hanoi: the sound output has not started playing in 5 s; the moves go on without it\n");
  EXPECT_EQ(sleeps_of(run.calls).before_the_first_tone.size(), 1'000U);
}

// Nothing to play, nothing to wait for: hanoi 0 opens and closes the output
// at once, whatever its clock does.
TEST(PlayTone, MakesNoWaitForTheOutputWithoutMoves) {
  const auto run = run_on_fake("0", {.settings = {{"CLOCK_START", "3:60000"}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_CALLS(run.calls, set_up() + release());
}

struct LateCase {
  const char* name;
  const char* jump;         // at the reading after tone 2's play
  const char* moved_on_by;  // the offset into its samples, in frames
};

void PrintTo(const LateCase& late, std::ostream* out) { *out << late.name; }

class LateForItsMix : public ::testing::TestWithParam<LateCase> {};

// A mix that came between the reading before tone 2's upload (the ninth) and
// its play (the tenth) starts the tone a mix late: the source is moved on by
// the frames mixed since, out of its silence of 1,179 frames, and the clock
// read again; where more than its silence has passed, by all of it, and the
// tone starts with its first sample.
TEST_P(LateForItsMix, MovesTheToneOnByTheFramesMixedSinceTheReading) {
  const auto run = run_on_fake("2", {.settings = {{"CLOCK_JUMP", std::string("10:") + GetParam().jump}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  const auto played = std::find(run.calls.begin(), run.calls.end(), "alSourcePlay(2)");
  ASSERT_GE(run.calls.end() - played, 5);
  EXPECT_TRUE((played + 1)->starts_with("alcGetInteger64vSOFT(device1, 0x1600")) << *(played + 1);
  EXPECT_EQ(*(played + 3), std::string("alSourcei(2, 0x1025, ") + GetParam().moved_on_by + ")");
  EXPECT_EQ(*(played + 4), *(played + 1)) << "read again, in the same mix";
  EXPECT_EQ(*(played + 5), TONE_SLEEP);
}

INSTANTIATE_TEST_SUITE_P(PlayTone, LateForItsMix,
                         ::testing::Values(LateCase{"AMixLate", "24", "1024"},
                                           LateCase{"PastItsBeat", "70", "1179"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A device that falls behind has not mixed the whole tone when it is to go:
// the source waits until the clock shows it mixed, for the frames still to
// come, rounded up to whole milliseconds, and again while they have not.
TEST(PlayTone, DeletesATonesSourceOnlyOnceTheDeviceHasMixedItWhole) {
  // The ninth reading, as the play-out comes to the one tone at the end of
  // its gap, and those after it stand 40 ms behind: 151 ms into the run, 7
  // mixes, 7,168 frames. The tone ends at 2,048 + 1,026 + 5,500 = 8,574:
  // 1,406 frames later, 31.9 ms. After them the device stands at 8,192, 382
  // frames or 8.7 ms short, and then at 9,216.
  const auto run = run_on_fake("1", {.settings = {{"CLOCK_JUMP", "9:-40"}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  const auto connected = std::find(run.calls.begin(), run.calls.end(), "alcGetIntegerv(device1, 0x313, 1, {1})");
  ASSERT_GE(run.calls.end() - connected, 7);
  EXPECT_EQ(Calls(connected + 1, connected + 6),
            (Calls{"alcGetInteger64vSOFT(device1, 0x1600, 1, {162539682})", "sleep(32 ms)",
                   "alcGetInteger64vSOFT(device1, 0x1600, 1, {185759637})", "sleep(9 ms)",
                   "alcGetInteger64vSOFT(device1, 0x1600, 1, {208979591})"}));
  EXPECT_EQ(*(connected + 7), "alDeleteSources(1, {1})");
}

}  // namespace
}  // namespace hanoi::testing
