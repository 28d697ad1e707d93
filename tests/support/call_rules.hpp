// The rules that every log of the program's calls to the fake keeps, read
// from the log itself: what it makes it releases, it makes its context
// current before each AL call, it reads each error where its rules say, its
// sleeps add up to the pace, and its tones start on a grid of beats a move
// apart. The expected logs of fake_openal.hpp leave the timing out
// (`untimed`), and these rules check it, so that no test keeps a second copy
// of the program's timing.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pace.hpp"

namespace hanoi::testing {

using Calls = std::vector<std::string>;

// The calls of `calls` that the run's timing does not decide, as the builders
// of fake_openal.hpp make them: without the sleeps and the readings of the
// device's clock, and each upload's size, which holds the silence ahead of
// the tone, written as UPLOAD_SIZE.
Calls untimed(const Calls& calls);
inline constexpr const char* UPLOAD_SIZE = "SIZE";

// The program's sleeps in `calls`, in milliseconds, in order.
std::vector<std::uint32_t> sleeps_in(const Calls& calls);

// The program's time at each call of `calls`: what the sleeps before it add
// up to, which is the time that the fake's device clock plays in.
std::vector<std::uint64_t> times_of(const Calls& calls);

// A reading of the fake's device clock, as the log shows it.
inline constexpr const char* CLOCK_READ = "alcGetInteger64vSOFT(device1, 0x1600, 1, {";

// The frame that a reading of the clock, `call`, stands for at `rate`: the
// frames mixed, which the clock gives in nanoseconds rounded down.
std::int64_t frames_read(const std::string& call, std::int32_t rate);

// One tone of a run, as its log shows it.
struct LoggedTone {
  unsigned source;         // the name of its source
  std::size_t uploaded;    // the line of its upload, from 0
  std::size_t played;      // the line of its play
  std::int64_t mix;        // the frame that the clock read before its upload stands for; -1 without a clock
  std::int64_t silence;    // the frames of silence ahead of its samples
  std::int64_t samples;    // its samples, after the silence
  [[nodiscard]] std::int64_t onset() const { return mix + silence; }
  [[nodiscard]] std::int64_t end() const { return onset() + samples; }
};

// The tones that `calls` played, at `pace`.
std::vector<LoggedTone> tones_in(const Calls& calls, Pace pace = {});

// The device's rate and the frames of its mix, as the set-up of `calls` read
// them (ALC_FREQUENCY, and ALC_REFRESH rounded up into frames); 0 where it
// read none.
struct LoggedDevice {
  std::int32_t rate = 0;
  std::int64_t mix = 0;
};
LoggedDevice device_in(const Calls& calls);

// Every source, buffer, context, device and library that `calls` made is
// released once, after it was made: a source before the buffer it holds,
// every source and buffer before the context, the context before its device,
// and the library last.
::testing::AssertionResult releases_what_it_makes(const Calls& calls);

// Each AL call but alGetError comes right after a context that exists was
// made current, as every group of AL calls begins.
::testing::AssertionResult makes_current_before_each_al_call(const Calls& calls);

// alGetError is read right after each AL call that the program tests (the
// creations, the upload, the listener's settings) and nowhere else; and
// alcGetError right before each extension is asked for, right after each
// member of one that resolved, and after a context that came back null.
::testing::AssertionResult reads_errors_where_the_rules_say(const Calls& calls);

// The moves keep `pace`: each tone's first sleep after its play is its share
// of the move, the sleeps from one tone's play to the next add up to a move,
// and those after the last tone's play come to a move at one of them. A
// device that does not keep up may stretch the last, not the others.
::testing::AssertionResult keeps_the_pace(const Calls& calls, Pace pace = {});

// On a device with a clock that keeps up, the tones start on a grid of beats
// a move apart, each to the nearest frame from the first, whose beat lies a
// mix of the device after the mix its clock read; and each tone's source is
// deleted once the clock shows it mixed, having read the clock again only
// while it was not.
::testing::AssertionResult puts_the_tones_on_the_grid(const Calls& calls, Pace pace = {});
::testing::AssertionResult deletes_each_tone_once_mixed(const Calls& calls, Pace pace = {});

// On a device with a clock that plays from the start, the run waits before
// its first tone for the clock to move: a look every START_LOOK_MS, each
// reading the clock, until the first that shows it moved since the first.
::testing::AssertionResult waits_for_the_clock_to_move(const Calls& calls);

// A rule that reads no pace, as a table of rules that do takes it.
template <::testing::AssertionResult (*rule)(const Calls&)>
::testing::AssertionResult paceless(const Calls& calls, Pace /*pace*/) {
  return rule(calls);
}

// The rules that a log keeps however its run ended: it releases what it
// makes, makes its context current before each AL call and reads each error
// where the rules say.
::testing::AssertionResult keeps_the_rules_of_every_end(const Calls& calls);

// All of the above that hold for `calls`: those of the clock where the log
// reads one.
::testing::AssertionResult keeps_the_call_rules(const Calls& calls, Pace pace = {});

}  // namespace hanoi::testing
