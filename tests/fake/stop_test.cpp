// Stopping a run: the real program against the fake OpenAL library, with its
// sleeps taking their real time, stopped by a signal or a closed pipe at a
// chosen moment. A stop writes nothing more, deletes the tone that is playing,
// releases the output in order, and then ends the process by the signal;
// where the program is stuck inside OpenAL, or its release is, the signal
// ends it there.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_openal.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"

namespace hanoi::testing {
namespace {

// The fake with the program's sleeps taking their real time, on a device
// without a clock: a run that keeps its beats keeps to real time, and then
// its sleeps vary with how long the moves take.
FakeOptions in_real_time(std::map<std::string, std::string> settings = {}) {
  FakeOptions options;
  options.settings = std::move(settings);
  options.settings["EXTENSIONS"] = EXTENSIONS_WITHOUT_DEVICE_CLOCK;
  options.real_sleeps = true;
  return options;
}

Calls set_up_without_clock() { return set_up({.clock = Clock::NotOffered}); }
Calls tones_without_clock() { return tones(1, 3, {.clock = Clock::NotOffered}); }

// Tone 1 as a stop during its tone or its gap leaves it: its calls up to its
// play, then the deletes of its source and buffer that end every tone.
Calls tone_stopped() {
  constexpr std::ptrdiff_t DELETES = 4;  // make current, delete; twice
  const Calls whole = tone(1, {.clock = Clock::NotOffered});
  Calls calls(whole.begin(), std::find(whole.begin(), whole.end(), "alSourcePlay(1)") + 1);
  calls.insert(calls.end(), whole.end() - DELETES, whole.end());
  return calls;
}

// The sleeps of a run stopped during the first tone, and during its gap.
const std::vector<std::uint32_t> SLEPT_INTO_THE_TONE{TONE_MS};
const std::vector<std::uint32_t> SLEPT_INTO_THE_GAP{TONE_MS, GAP_MS};

struct StopCase {
  const char* name;
  int signal;
};

void PrintTo(const StopCase& stop, std::ostream* out) { *out << stop.name; }

class StopSignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, DuringATonePrintsNothingMoreReleasesInOrderAndEndsByTheSignal) {
  FakeRunInProgress running("2", in_real_time());
  ASSERT_TRUE(running.wait_for_call(TONE_SLEEP));
  running.process().send(GetParam().signal);
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, GetParam().signal) << "status " << run.process.exit_status;
  EXPECT_EQ(run.process.out, output_of(2, 1));
  EXPECT_EQ(run.process.err, "");
  EXPECT_CALLS(untimed(run.calls), set_up_without_clock() + tone_stopped() + release());
  EXPECT_EQ(sleeps_in(run.calls), SLEPT_INTO_THE_TONE);
}

INSTANTIATE_TEST_SUITE_P(Stop, StopSignal,
                         ::testing::Values(StopCase{"Interrupt", SIGINT}, StopCase{"Terminate", SIGTERM},
                                           StopCase{"HangUp", SIGHUP}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Stop, DuringTheGapAfterATone) {
  FakeRunInProgress running("2", in_real_time());
  ASSERT_TRUE(running.wait_for_call(GAP_SLEEP));
  running.process().send(SIGINT);
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, SIGINT);
  EXPECT_EQ(run.process.out, output_of(2, 1));
  EXPECT_CALLS(untimed(run.calls), set_up_without_clock() + tone_stopped() + release());
  EXPECT_EQ(sleeps_in(run.calls), SLEPT_INTO_THE_GAP);
}

// A stop while the run waits for an output that has not started playing (a
// device whose clock stands still for a minute): no move line, and the output
// is released at once.
TEST(Stop, DuringTheWaitForTheOutputToStartWritesNoMoveAndReleases) {
  FakeOptions still;
  still.settings["CLOCK_START"] = "3:60000";
  still.real_sleeps = true;
  FakeRunInProgress running("2", still);
  ASSERT_TRUE(running.wait_for_call(START_LOOK_SLEEP));
  running.process().send(SIGINT);
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, SIGINT) << "status " << run.process.exit_status;
  EXPECT_EQ(run.process.out, output_of(2, 0));
  EXPECT_CALLS_END_WITH(run.calls, release());
  EXPECT_EQ(std::count_if(run.calls.begin(), run.calls.end(),
                          [](const std::string& call) { return call.starts_with("alGenSources"); }),
            0);
}

// A stop that comes while OpenAL lists its devices: the listing's line is not
// written, and what the set-up made so far, the library, is released.
TEST(Stop, DuringTheSetUpWritesNoDeviceLineAndReleasesWhatWasMade) {
  FakeRunInProgress running("2", in_real_time({{"SLOW", "alcGetString:80"}}));
  ASSERT_TRUE(running.wait_for_call("alcGetProcAddress(null, \"alcSetThreadContext\") = alcSetThreadContext"));
  running.process().send(SIGTERM);
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, SIGTERM) << "status " << run.process.exit_status;
  EXPECT_EQ(run.process.out, "");
  EXPECT_CALLS(run.calls, library_loaded() + extension_checks() + device_listing() + library_unloaded());
}

// OpenAL does not return from opening the device (as on a frozen sound
// server): the stop ends the process where it stands, without the 10 s wait.
TEST(Stop, StuckInsideOpenAlDuringTheSetUpEndsByTheSignalThere) {
  FakeRunInProgress running("2", in_real_time({{"SLOW", "alcOpenDevice:10000"}}));
  ASSERT_TRUE(running.process().wait_for_lines(1, std::chrono::seconds(20)));
  running.process().send(SIGTERM);
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, SIGTERM) << "status " << run.process.exit_status;
  EXPECT_EQ(run.process.out, output_of(2, 0));
  EXPECT_CALLS(run.calls, library_loaded() + extension_checks() + device_listing());
}

// The reader went away during tone 1; the line of move 2 finds the pipe closed.
TEST(Stop, ClosedPipeReleasesInOrderAndEndsBySigpipeSilently) {
  FakeRunInProgress running("2", in_real_time());
  ASSERT_TRUE(running.wait_for_call(TONE_SLEEP));
  running.process().close_stdout();
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, SIGPIPE) << "status " << run.process.exit_status;
  EXPECT_EQ(run.process.err, "");
  EXPECT_CALLS(untimed(run.calls), set_up_without_clock() + tone(1, {.clock = Clock::NotOffered}) + release());
}

// The reader went away, but the program was started with SIGPIPE ignored: a
// line that cannot be written, which is reported and ends the run with
// status 1 once the output is released.
TEST(Stop, ClosedPipeWithSigpipeIgnoredFailsTheWriteAndReleasesInOrder) {
  FakeOptions sigpipe_ignored = in_real_time();
  sigpipe_ignored.launcher = {"/bin/sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\""};
  FakeRunInProgress running("2", sigpipe_ignored);
  ASSERT_TRUE(running.wait_for_call(TONE_SLEEP));
  running.process().close_stdout();
  const auto run = running.finish();
  EXPECT_EQ(run.process.exit_status, 1) << "signal " << run.process.signal;
  EXPECT_EQ(run.process.err, "hanoi: cannot write to standard output: Broken pipe\n");
  EXPECT_CALLS(untimed(run.calls), set_up_without_clock() + tone(1, {.clock = Clock::NotOffered}) + release());
}

// The first signal's release is under way, slowly but within the stop's
// answer time, when more come: a terminal's second SIGHUP, timeout's second
// SIGTERM, a second Ctrl-C. They change nothing; the release goes on and the
// first signal ends the process.
TEST(Stop, SignalsDuringTheReleaseChangeNothing) {
  FakeRunInProgress running("2", in_real_time({{"SLOW", "alcCloseDevice:40"}}));
  ASSERT_TRUE(running.wait_for_call(TONE_SLEEP));
  running.process().send(SIGINT);
  ASSERT_TRUE(running.wait_for_call("alcDestroyContext(context1)"));
  for (const int later : {SIGHUP, SIGHUP, SIGTERM, SIGTERM, SIGINT, SIGPIPE}) {
    running.process().send(later);
  }
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, SIGINT) << "status " << run.process.exit_status;
  EXPECT_CALLS(untimed(run.calls), set_up_without_clock() + tone_stopped() + release());
  EXPECT_EQ(sleeps_in(run.calls), SLEPT_INTO_THE_TONE);
}

// A release that does not end (a device that never closes, as on a frozen
// sound server) is cut short by the signal STOP_ANSWER_TIME after it, without
// the 10 s wait.
TEST(Stop, ReleaseThatDoesNotEndIsCutShortByTheSignal) {
  FakeRunInProgress running("2", in_real_time({{"SLOW", "alcCloseDevice:10000"}}));
  ASSERT_TRUE(running.wait_for_call(TONE_SLEEP));
  running.process().send(SIGINT);
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, SIGINT) << "status " << run.process.exit_status;
  EXPECT_CALLS(untimed(run.calls), set_up_without_clock() + tone_stopped() + context_destroyed());
  EXPECT_EQ(sleeps_in(run.calls), SLEPT_INTO_THE_TONE);
}

// After the last move, the release at the end of a complete run is stuck:
// a stop still ends the process by its signal rather than with status 0.
TEST(Stop, AfterACompleteRunStuckInTheReleaseEndsByTheSignal) {
  FakeRunInProgress running("2", {.settings = {{"SLOW", "alcDestroyContext:10000"}}});
  ASSERT_TRUE(running.wait_for_call(make_current_call(Current::PerThread, "null")));
  running.process().send(SIGINT);
  const auto run = running.finish();
  EXPECT_EQ(run.process.signal, SIGINT) << "status " << run.process.exit_status;
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_CALLS(untimed(run.calls),
               set_up() + tones(1, 3) + play_out(3) + Calls{make_current_call(Current::PerThread, "null")});
}

// nohup has the program start with SIGHUP ignored, and so it stays.
TEST(Stop, SignalIgnoredAtTheStartStaysIgnored) {
  if (!EMULATOR.empty()) {
    HANOI_LEAVE_OUT("the nohup stop test",
                    "qemu-user catches every signal itself, ignored ones too, so an ignored SIGHUP still cuts a sleep "
                    "short");
  }
  FakeOptions under_nohup = in_real_time();
  under_nohup.launcher = {"/usr/bin/nohup"};
  FakeRunInProgress running("2", under_nohup);
  ASSERT_TRUE(running.wait_for_call(TONE_SLEEP));
  running.process().send(SIGHUP);
  const auto run = running.finish();
  EXPECT_EQ(run.process.exit_status, 0) << "signal " << run.process.signal;
  EXPECT_EQ(run.process.out, output_of(2, 3));
  EXPECT_CALLS(untimed(run.calls), set_up_without_clock() + tones_without_clock() + release());
}

// Without a stop, the calls of a whole run and the two sleeps of each tone.
TEST(Stop, WithoutASignalNothingChanges) {
  const auto run = run_on_fake("2", in_real_time());
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_CALLS(untimed(run.calls), set_up_without_clock() + tones_without_clock() + release());
  EXPECT_TRUE(keeps_the_call_rules(run.calls));
}

}  // namespace
}  // namespace hanoi::testing
