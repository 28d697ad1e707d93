// The tones of a run, played in the real program against the fake OpenAL
// library: each move's source and buffer, made, filled, played and deleted in
// order, and the samples that reach OpenAL. The failures of tested calls are
// swept in fault_sweep_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "audio/live_timing.hpp"
#include "audio/playback.hpp"
#include "pace.hpp"
#include "support/fake_openal.hpp"
#include "support/fixture.hpp"
#include "support/tone_figures.hpp"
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
  EXPECT_CALLS(untimed(run.calls), set_up() + tones(1, 3) + play_out(3) + release());
  EXPECT_TRUE(keeps_the_call_rules(run.calls));
}

// Whole runs' calls written out in full, read as plain text: what the
// program must call, in the exact order and at the exact times, the same,
// untimed, as the model of the other tests, and keeping the rules of the
// calls. scripts/rewrite-fixtures writes a file that differs from what the
// program called anew from the program's calls (support/fixture.hpp).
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

std::string as_lines(const Calls& calls) {
  std::string lines;
  for (const std::string& call : calls) {
    lines += call + "\n";
  }
  return lines;
}

TEST_P(LiteralCallLog, IsWhatTheProgramCallsAndWhatTheTestsExpect) {
  const LiteralLog& log = GetParam();
  const std::string file = fixture_path(log.file);
  const auto run = run_on_fake("2", {.settings = log.settings});
  EXPECT_EQ(run.process.exit_status, log.status) << run.process.err;
  EXPECT_EQ(run.process.out, log.out);
  const Calls literal = split_lines(read_fixture(log.file, as_lines(run.calls)));
  ASSERT_FALSE(literal.empty()) << file;
  // Shown at the file's own lines.
  if (const auto same = same_calls("run.calls", file.c_str(), run.calls, literal); !same) {
    ADD_FAILURE() << same.message();
  }
  EXPECT_CALLS(untimed(literal), log.model) << file;
  EXPECT_TRUE(log.status == 0 ? keeps_the_call_rules(literal) : keeps_the_rules_of_every_end(literal)) << file;
}

INSTANTIATE_TEST_SUITE_P(
    PlayTone, LiteralCallLog,
    ::testing::Values(LiteralLog{.name = "TwoDiscs",
                                 .file = "two_discs.log",
                                 .settings = {},
                                 .status = 0,
                                 .out = output_of(2, 3),
                                 .model = set_up() + tones(1, 3) + play_out(3) + release()},
                      LiteralLog{.name = "TwoDiscsWithoutTheDeviceClock",
                                 .file = "two_discs_without_device_clock.log",
                                 .settings = {{"EXTENSIONS", EXTENSIONS_WITHOUT_DEVICE_CLOCK}},
                                 .status = 0,
                                 .out = output_of(2, 3),
                                 .model = set_up({.clock = Clock::NotOffered}) +
                                          tones(1, 3, {.clock = Clock::NotOffered}) + release()},
                      LiteralLog{.name = "UploadFailsAtToneTwo",
                                 .file = "two_discs_upload_fails_at_tone_2.log",
                                 .settings = {{"AL_ERROR", "alBufferData:2:0xA003"}},
                                 .status = 2,
                                 .out = output_of(2, 2) + "Failed to play sound: MURVO ERROR: ALC Invalid Value\n",
                                 .model = set_up() + tone(1) + tone(2, {.fault = Fault{"alBufferData", 2, 0xA003}}) +
                                          release({.sounding = 1})}),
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
  EXPECT_CALLS(untimed(run.calls), set_up() + tone(1) + tone(2, {.lost = true}) + release());
}

TEST(PlayTone, ReportsADeviceLostDuringTheLastToneAsAFailedTone) {
  const auto run = run_on_fake("2", {.settings = {{"DISCONNECT", "3"}}});
  EXPECT_EQ(run.process.exit_status, 2);
  EXPECT_EQ(run.process.out, output_of(2, 3) + DEVICE_LOST);
  EXPECT_CALLS(untimed(run.calls), set_up() + tones(1, 2) + tone(3, {.lost = true}) + release());
}

// `calls` without those that begin with `prefix`.
Calls without(Calls calls, const std::string& prefix) {
  std::erase_if(calls, [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
  return calls;
}

// A device that cannot tell it was lost plays on in silence.
TEST(PlayTone, WithoutTheDisconnectExtensionNeverAsksWhetherTheDeviceIsThere) {
  const auto run = run_on_fake(
      "2", {.settings = {{"DISCONNECT", "2"}, {"EXTENSIONS", "ALC_ENUMERATE_ALL_EXT,ALC_EXT_thread_local_context,"
                                                             "ALC_SOFT_device_clock"}}});
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_CALLS(untimed(run.calls), set_up({.disconnect = Answer::NotOffered}) +
                                    without(tones(1, 3), "alcGetIntegerv(device1, 0x313") + play_out(3) + release());
}

// A device without a clock plays every tone as it is: uploaded without
// silence ahead of its samples, two bytes a sample, and without asking the
// latency, or waiting for it at the end, as the literal log of such a run
// (two_discs_without_device_clock) shows.
TEST(PlayTone, WithoutTheDeviceClockUploadsEachToneAsItIsAndNeverAsksTheClock) {
  const auto run = run_on_fake("2", {.settings = {{"EXTENSIONS", EXTENSIONS_WITHOUT_DEVICE_CLOCK}}});
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_CALLS(untimed(run.calls), set_up({.clock = Clock::NotOffered}) +
                                    tones(1, 3, {.clock = Clock::NotOffered}) + release());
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
      // Not EXPECT_EQ: a difference would print both blocks of the tone's bytes.
      EXPECT_TRUE(uploaded.substr(0, silence) == std::string(silence, '\0')) << "move " << move + 1;
      EXPECT_TRUE(uploaded.substr(silence) == expected) << "move " << move + 1 << ": " << uploaded.size()
                                                        << " bytes uploaded";
    }
  }
}

// A run of `discs` on the fake whose clock no setting changes: where its
// tones fall, which the runs below move the clock against.
struct PlainRun {
  Calls calls;
  std::vector<LoggedTone> tones;
  std::vector<std::uint64_t> times;  // the program's time at each call
};

PlainRun plain_run(const std::string& discs) {
  const auto run = run_on_fake(discs);
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  return {run.calls, tones_in(run.calls), times_of(run.calls)};
}

// The readings of the fake's clock among the first `lines` of `calls`.
std::size_t readings_in(const Calls& calls, std::size_t lines = SIZE_MAX) {
  const auto end = calls.begin() + static_cast<std::ptrdiff_t>(std::min(lines, calls.size()));
  return static_cast<std::size_t>(
      std::count_if(calls.begin(), end, [](const std::string& call) { return call.starts_with(CLOCK_READ); }));
}

// The number (from 1) of the reading of the clock before the upload of tone
// `number` (from 1) of `run`.
std::size_t reading_before_upload(const PlainRun& run, unsigned number) {
  return readings_in(run.calls, run.tones.at(number - 1).uploaded);
}

// How far, in whole milliseconds, the device must stand ahead of the
// program's time (behind, for fewer than none) when tone `number` of `run`
// is made, to have mixed `mixes` more mixes there than it has.
long long milliseconds_for_mixes(const PlainRun& run, unsigned number, int mixes) {
  const auto at = static_cast<std::int64_t>(run.times.at(run.tones.at(number - 1).uploaded));
  const std::int64_t frames = frames_mixed_at(at) + std::int64_t{mixes} * DEVICE_MIX;
  long long jump = 0;
  while (frames_mixed_at(at + jump) != frames) {
    jump += mixes > 0 ? 1 : -1;
  }
  return jump;
}

// FAKE_OPENAL_CLOCK_JUMP for a device `milliseconds` further on from the
// reading `reading` (from 1) on.
std::string clock_jump(std::size_t reading, long long milliseconds) {
  return std::to_string(reading) + ":" + std::to_string(milliseconds);
}

// The device a mix ahead at the reading before the upload of tone `number`
// alone (or behind, for `mixes` below none), and where it was from the next.
std::string mixes_off_at_upload(const PlainRun& run, unsigned number, int mixes) {
  const std::size_t reading = reading_before_upload(run, number);
  const long long jump = milliseconds_for_mixes(run, number, mixes);
  return clock_jump(reading, jump) + "," + clock_jump(reading + 1, -jump);
}

// The tone of the most silence ahead of its samples among tones `first` to
// `last` of `run`.
unsigned tone_of_most_silence(const PlainRun& run, unsigned first, unsigned last) {
  unsigned most = first;
  for (unsigned number = first; number <= last; ++number) {
    most = run.tones.at(number - 1).silence > run.tones.at(most - 1).silence ? number : most;
  }
  return most;
}

// The program reads the device's mix before each upload, and puts the tone's
// samples after as much silence as lies from that mix to its beat, on the
// grid of beats a move apart, whatever mix the clock stands at: a mix ahead
// of the program's time, where the silence has room for it, or a mix behind.
TEST(PlayTone, PutsAheadOfEachToneTheSilenceFromTheMixItsClockReadToItsBeat) {
  const PlainRun plain = plain_run("3");
  ASSERT_EQ(plain.tones.size(), 7U);
  // The tone behind comes after the one ahead, as the reading again of a
  // tone moved on, after a mix behind, moves the readings after it on by one.
  const unsigned ahead = tone_of_most_silence(plain, 2, 6);
  ASSERT_GE(plain.tones.at(ahead - 1).silence, DEVICE_MIX) << "no tone whose silence has room for a mix";
  const unsigned behind = ahead + 1;
  const std::string jumps = mixes_off_at_upload(plain, ahead, 1) + "," + mixes_off_at_upload(plain, behind, -1);
  const auto run = run_on_fake("3", {.settings = {{"CLOCK_JUMP", jumps}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  const auto tones = tones_in(run.calls);
  ASSERT_EQ(tones.size(), 7U);
  EXPECT_EQ(tones.at(ahead - 1).silence, plain.tones.at(ahead - 1).silence - DEVICE_MIX) << "tone " << ahead;
  EXPECT_EQ(tones.at(behind - 1).silence, plain.tones.at(behind - 1).silence + DEVICE_MIX) << "tone " << behind;
  EXPECT_TRUE(puts_the_tones_on_the_grid(run.calls)) << "clock jumps " << jumps;
}

// The frames of `beats` moves from a beat, to the nearest frame.
std::int64_t beats_in_frames(std::int64_t beats) {
  return (beats * MOVE_MS * fake_openal::DEFAULT_FREQUENCY + 500) / 1'000;
}

// The run reads the clock before its first tone as it waits for it to move;
// then each tone reads it before its upload and after its play, and from
// the second on once more as the tone before it goes. A tone whose beat has
// passed starts at once; one held up for more than three mixes fixes the
// beats anew from itself, a mix after its own mix, as the first tone does,
// and the tones after it keep those.
TEST(PlayTone, StartsAToneWhoseBeatPassedAtOnceAndAfterAHoldUpKeepsTheBeatFromIt) {
  const PlainRun plain = plain_run("3");
  ASSERT_EQ(plain.tones.size(), 7U);
  // Tone 3 is read a mix past its beat, tone 4 on time, and from tone 5 on
  // the device is half a second further on, as after a stall.
  const long long past_its_beat =
      milliseconds_for_mixes(plain, 3, static_cast<int>(plain.tones[2].silence / DEVICE_MIX) + 1);
  const std::string jumps = clock_jump(reading_before_upload(plain, 3), past_its_beat) + "," +
                            clock_jump(reading_before_upload(plain, 4), -past_its_beat) + "," +
                            clock_jump(reading_before_upload(plain, 5), 500);
  const auto run = run_on_fake("3", {.settings = {{"CLOCK_JUMP", jumps}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  const auto tones = tones_in(run.calls);
  ASSERT_EQ(tones.size(), 7U);

  const std::int64_t mix = device_in(run.calls).mix;
  const std::int64_t first_beat = tones[0].onset();
  EXPECT_EQ(tones[0].silence, mix) << "tone 1, a mix after its own";
  EXPECT_EQ(tones[2].silence, 0) << "tone 3, past its beat";
  EXPECT_EQ(tones[3].onset(), first_beat + beats_in_frames(3)) << "tone 4, on its beat";
  EXPECT_EQ(tones[4].silence, 0) << "tone 5, held up";
  const std::int64_t beat_afresh = tones[4].mix + mix;
  for (std::size_t tone = 5; tone < tones.size(); ++tone) {
    EXPECT_EQ(tones[tone].onset(), beat_afresh + beats_in_frames(static_cast<std::int64_t>(tone - 4)))
        << "tone " << tone + 1;
  }
}

// The program's sleeps in `calls`, in milliseconds: the looks before the
// first tone, and the others.
struct Sleeps {
  std::vector<std::uint32_t> before_the_first_tone;
  std::vector<std::uint32_t> after;
};

Sleeps sleeps_of(const Calls& calls) {
  const auto first_tone =
      std::ranges::find_if(calls, [](const std::string& call) { return call.starts_with("alGenSources"); });
  return {sleeps_in(Calls(calls.begin(), first_tone)), sleeps_in(Calls(first_tone, calls.end()))};
}

const std::string START_WAIT_SAID = "hanoi: waiting for the sound output to start playing: it has taken no sound yet\n";

// A device that starts as a sound server's stream does: its buffer filled
// with three mixes at once, at the first two readings, and then its clock
// still for 1.7 s. The run waits before its first move, a look at a time,
// until the clock moves a mix after that, and says why once it has waited
// half a second; from there each tone takes its sleep and its gap's and no
// more, and the moves keep their pace, as on a device that plays from the
// start, up to the wait for the device's latency at the end.
TEST(PlayTone, WaitsBeforeTheFirstMoveForAnOutputThatIsNotPlayingYetAndThenKeepsThePace) {
  const auto run = run_on_fake("2", {.settings = {{"CLOCK_START", "3:1700"}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_EQ(run.process.err, START_WAIT_SAID);
  const Sleeps sleeps = sleeps_of(run.calls);
  // The first look after the clock moved, 1,723 ms in (the fake's readings).
  EXPECT_EQ(sleeps.before_the_first_tone, std::vector<std::uint32_t>(1'723 / START_LOOK_MS + 1, START_LOOK_MS));
  EXPECT_TRUE(keeps_the_pace(run.calls));
  EXPECT_TRUE(puts_the_tones_on_the_grid(run.calls));
  ASSERT_FALSE(sleeps.after.empty());
  EXPECT_EQ(sleeps.after.back(), fake_openal::DEFAULT_LATENCY_NS / 1'000'000) << "the device's latency";
}

// An output that has not started in 5 s: the run says so, and makes its
// moves all the same.
TEST(PlayTone, GivesUpTheWaitForAnOutputThatDoesNotStartAndSaysSo) {
  const auto run = run_on_fake("1", {.settings = {{"CLOCK_START", "3:60000"}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(1, 1));
  EXPECT_EQ(run.process.err,
            START_WAIT_SAID + "hanoi: the sound output has not started playing in 5 s; the moves go on without it\n");
  // A look at the clock after each sleep, until the longest wait is over.
  EXPECT_EQ(sleeps_of(run.calls).before_the_first_tone.size(), LONGEST_START_WAIT.count() / START_LOOK_MS);
}

// Nothing to play, nothing to wait for: hanoi 0 opens and closes the output
// at once, whatever its clock does.
TEST(PlayTone, MakesNoWaitForTheOutputWithoutMoves) {
  const auto run = run_on_fake("0", {.settings = {{"CLOCK_START", "3:60000"}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_CALLS(untimed(run.calls), set_up() + release());
}

// The milliseconds that the run slept, all told: its time on the fake.
int slept_in_all(const Calls& calls) {
  const std::vector<std::uint32_t> sleeps = sleeps_in(calls);
  return static_cast<int>(std::accumulate(sleeps.begin(), sleeps.end(), std::uint64_t{0}));
}

// Whether the log holds a call to `function`.
bool calls_any(const Calls& calls, const std::string& function) {
  return std::ranges::any_of(calls, [&](const std::string& call) { return call.starts_with(function + "("); });
}

const std::string OUTPUT_STOPPED_SAID = "hanoi: the sound output has stopped playing: its clock has stood still for 2 s\n";

// The device's clock stands still a second into a run, as on a sound server
// that froze: once it has stood still for LONGEST_STILL_CLOCK, the tone in
// hand fails as on a device that is lost, and the run says why and ends with
// status 2 at once, a move at most after the bound, without the release that
// such a server would not answer.
TEST(PlayTone, EndsARunWhoseOutputStoppedPlayingAsAFailedToneWithoutTheRelease) {
  constexpr int STOPPED_AT_MS = 1'000;
  const auto run = run_on_fake("5", {.settings = {{"CLOCK_STOP", std::to_string(STOPPED_AT_MS)}}});
  EXPECT_EQ(run.process.exit_status, 2) << run.process.err;
  EXPECT_EQ(run.process.err, OUTPUT_STOPPED_SAID);
  ASSERT_TRUE(run.process.out.ends_with(DEVICE_LOST)) << run.process.out;
  const int slept = slept_in_all(run.calls);
  EXPECT_GE(slept, STOPPED_AT_MS + LONGEST_STILL_CLOCK.count());
  EXPECT_LE(slept, STOPPED_AT_MS + LONGEST_STILL_CLOCK.count() + static_cast<int>(MOVE_MS));
  EXPECT_FALSE(calls_any(run.calls, "alcDestroyContext"));
  EXPECT_FALSE(calls_any(run.calls, "alcCloseDevice"));
}

// A clock that stands still for less than the bound, as a server that was
// held up for a while: the run goes on and ends complete.
TEST(PlayTone, GoesOnWhereTheClockStandsStillForLessThanTheBound) {
  const auto held_for = std::to_string(LONGEST_STILL_CLOCK.count() - static_cast<long long>(MOVE_MS));
  const auto run = run_on_fake("5", {.settings = {{"CLOCK_STOP", "1000:" + held_for}}});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.err, "");
  const auto lines = split_lines(run.process.out);
  EXPECT_EQ(lines.size(), 1 + (1U << 5U) - 1) << "the device line and every move:\n" << run.process.out;
  EXPECT_GE(slept_in_all(run.calls), 1'000 + std::stoi(held_for)) << "the clock stood still for less time";
}

struct LateCase {
  const char* name;
  int mixes;  // that the device has mixed at the reading after the play
};

void PrintTo(const LateCase& late, std::ostream* out) { *out << late.name; }

class LateForItsMix : public ::testing::TestWithParam<LateCase> {};

// A mix that came between the reading before a tone's upload and its play
// starts the tone a mix late: the source is moved on by the frames mixed
// since, out of its silence, and the clock read again; where more than its
// silence has passed, by all of it, and the tone starts with its first sample.
TEST_P(LateForItsMix, MovesTheToneOnByTheFramesMixedSinceTheReading) {
  // A tone whose silence is more than a mix, so that a mix late is not past its beat.
  const PlainRun plain = plain_run("2");
  ASSERT_EQ(plain.tones.size(), 3U);
  const unsigned late = tone_of_most_silence(plain, 2, 3);
  const std::int64_t silence = plain.tones.at(late - 1).silence;
  ASSERT_GT(silence, DEVICE_MIX);
  const std::string n = std::to_string(late);
  // The reading after its play.
  const std::string jump =
      clock_jump(reading_before_upload(plain, late) + 1, milliseconds_for_mixes(plain, late, GetParam().mixes));
  const auto run = run_on_fake("2", {.settings = {{"CLOCK_JUMP", jump}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;

  const auto played = std::find(run.calls.begin(), run.calls.end(), "alSourcePlay(" + n + ")");
  ASSERT_GE(run.calls.end() - played, 5);
  EXPECT_TRUE((played + 1)->starts_with(CLOCK_READ)) << *(played + 1);
  const std::int64_t moved_on = std::min<std::int64_t>(GetParam().mixes * DEVICE_MIX, silence);
  EXPECT_EQ(*(played + 3), "alSourcei(" + n + ", 0x1025, " + std::to_string(moved_on) + ")");
  EXPECT_EQ(*(played + 4), *(played + 1)) << "read again, in the same mix";
  EXPECT_EQ(*(played + 5), TONE_SLEEP);
}

// Three mixes are more than any tone's silence: that one is past its beat.
INSTANTIATE_TEST_SUITE_P(PlayTone, LateForItsMix,
                         ::testing::Values(LateCase{"AMixLate", 1}, LateCase{"PastItsBeat", 3}),
                         [](const auto& test) { return std::string(test.param.name); });

// A device that falls behind has not mixed the whole tone when it is to go:
// the source waits until the clock shows it mixed, reading it again after
// each wait while it does not.
TEST(PlayTone, DeletesATonesSourceOnlyOnceTheDeviceHasMixedItWhole) {
  // From the play-out's reading on, as it comes to the one tone at the end of
  // its gap, the device stands a gap behind: where it stood at the tone's
  // end, short of its last mix.
  const PlainRun plain = plain_run("1");
  const auto deleted = std::find(plain.calls.begin(), plain.calls.end(), "alDeleteSources(1, {1})");
  ASSERT_NE(deleted, plain.calls.end());
  const std::size_t play_out_reading =
      readings_in(plain.calls, static_cast<std::size_t>(deleted - plain.calls.begin()));
  const std::string jump = clock_jump(play_out_reading, -static_cast<long long>(GAP_MS));
  const auto run = run_on_fake("1", {.settings = {{"CLOCK_JUMP", jump}}});
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_CALLS_END_WITH(untimed(run.calls), play_out(1) + release());
  EXPECT_TRUE(deletes_each_tone_once_mixed(run.calls));
  EXPECT_GE(readings_in(run.calls), play_out_reading + 1) << "the device had mixed the tone whole: nothing waited for";
  EXPECT_GT(sleeps_in(run.calls).size(), sleeps_in(plain.calls).size()) << "the run never waited for the mix";
}

}  // namespace
}  // namespace hanoi::testing
