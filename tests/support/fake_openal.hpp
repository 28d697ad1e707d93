// Running the program against the fake OpenAL library of tests/fake_openal,
// and the calls that the program is expected to make to it, as the fake logs
// them, built from small pieces: the set-up, one tone, the release. The
// pieces leave out what the run's timing decides (the sleeps, the readings of
// the device's clock, the silence in each upload): compare them with
// `untimed` of a log, and the timing with the rules of call_rules.hpp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_openal/device_clock.hpp"
#include "support/call_rules.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi::testing {

Calls operator+(Calls first, const Calls& second);

// Whether two call logs are the same, for EXPECT_CALLS. Where they are not, it
// shows the first call that differs in each, at its line in each, with three
// calls before and after it, rather than two long vectors cut short.
::testing::AssertionResult same_calls(const char* actual_text, const char* expected_text, const Calls& actual,
                                      const Calls& expected);
// Whether `actual` ends with the calls of `tail`, for EXPECT_CALLS_END_WITH,
// shown as same_calls shows it, at the lines of `actual` that differ.
::testing::AssertionResult ends_with_calls(const char* actual_text, const char* tail_text, const Calls& actual,
                                           const Calls& tail);
#define EXPECT_CALLS(actual, expected) EXPECT_PRED_FORMAT2(::hanoi::testing::same_calls, actual, expected)
#define EXPECT_CALLS_END_WITH(actual, tail) \
  EXPECT_PRED_FORMAT2(::hanoi::testing::ends_with_calls, actual, tail)

struct FakeOptions {
  // The fake's settings, its FAKE_OPENAL_ variables without the prefix, such
  // as {"VERSION", "1.0"}; tests/fake_openal/settings.hpp lists them.
  std::map<std::string, std::string> settings;
  // The folder on the library path, where the program finds "libopenal.so".
  std::string library_folder = FAKE_OPENAL_FOLDER;
  // Whether the program's sleeps take their time, rather than end at once.
  bool real_sleeps = false;
  // A command that starts the program, such as {"nohup"}; none by default.
  std::vector<std::string> launcher{};
  // The program's arguments before the disc count, such as {"--render", FILE}.
  std::vector<std::string> options{};
};

struct FakeRun {
  ProcessResult process;
  Calls calls;  // the fake's log, with the program's dlopen and dlclose calls
};

// Runs the program with `discs` as its argument against the fake.
FakeRun run_on_fake(const std::string& discs, const FakeOptions& options = {});

// How a run against the fake is started, its calls logged into `log`.
ProcessOptions fake_run_options(const std::string& discs, const FakeOptions& options, const std::string& log);

// A run against the fake that goes on while the test acts on it.
class FakeRunInProgress {
 public:
  explicit FakeRunInProgress(const std::string& discs, const FakeOptions& options = {});

  [[nodiscard]] RunningProcess& process() { return process_; }
  // Waits until the fake's log holds `line`, as the program goes on; false
  // when it ended, or the hang guard passed, without.
  [[nodiscard]] bool wait_for_call(const std::string& line);
  // Waits for the end of the run, and reads the fake's log.
  [[nodiscard]] FakeRun finish();

 private:
  ScratchFolder scratch_;
  RunningProcess process_;
};

// Has the program run with the tracer of tests/fake_openal/trace.cpp
// preloaded, which makes its sleeps end at once and, where FAKE_OPENAL_LOG is
// set, logs its dlopen, dlclose and sleeps.
void preload_tracer(ProcessOptions& options);

// Has the program run with the shared library `library` preloaded, in front
// of AddressSanitizer's where the program has it.
void preload(ProcessOptions& options, const std::string& library);

// One failing OpenAL call: the `call`-th call of `function` raises `code`.
struct Fault {
  std::string function;
  unsigned call;
  int code;
};
// The fault as the fake's FAKE_OPENAL_AL_ERROR and FAKE_OPENAL_ALC_ERROR take it.
std::string fault_setting(const Fault& fault);
// An error code as the fake logs it: 0, or 0xA004.
std::string code_text(int code);

// The texts of the program's errors for AL and ALC codes.
std::string al_error_text(int code);
std::string alc_error_text(int code);

// How the program makes a context current: alcSetThreadContext when the
// thread-local context extension is there, alcMakeContextCurrent otherwise.
enum class Current { PerThread, PerProcess };
std::string make_current_call(Current current, const std::string& context = "context1");

// The two extension checks of the load, and the answers the fake can give.
struct Extension {
  std::string name;
  std::string resolver;  // alcGetEnumValue or alcGetProcAddress
  std::string member;
  std::string value;  // as the fake logs the resolved member
  std::string zero;   // as it logs a member that does not resolve
};
extern const Extension ENUMERATE_ALL;
extern const Extension THREAD_LOCAL_CONTEXT;
// The two that the program checks for on the open device.
extern const Extension DISCONNECT;
extern const Extension DEVICE_CLOCK;
// The one it checks for before it makes a context that asks for HRTF.
extern const Extension HRTF;
enum class Answer { Resolved, NotOffered, Unresolved };

// "unloaded: ..." with nothing left: what the fake writes when everything it
// made was released.
extern const std::string NOTHING_LEFT;

Calls library_loaded(const std::string& name = "libopenal.so");

// One extension check, as the fake answers it.
struct CheckOptions {
  Answer answer = Answer::Resolved;
  int error = 0;  // an ALC error that the resolving call raises
  std::string device = "null";
  int pending = 0;  // an ALC error left before the check, which it clears
};
Calls extension_check(const Extension& extension, const CheckOptions& options = {});
Calls extension_checks();
Calls device_listing(const std::string& specifier = "0x1013",
                     const std::string& list = "\"Fake Device\\0\\0\"");
// The device opened, `device` the name that alcOpenDevice is given as the
// fake logs it, and its ALC version asked.
struct OpeningOptions {
  std::string device = "null";
  int major = 1;
  int minor = 1;
};
Calls device_opening(const OpeningOptions& options = {});
// Whether the device offers its clock (ALC_SOFT_device_clock), as the fake's
// does unless FAKE_OPENAL_EXTENSIONS leaves it out. With it, the program asks
// the device's rate and refresh at the set-up, asks the latency during each
// tone, keeps each tone until the next has sounded for its length and
// deletes it then, and at the end of the run deletes the last; when it reads
// the clock, and the silence it puts ahead of each tone, the rules of
// call_rules.hpp check.
enum class Clock { Offered, NotOffered };

// The fake's extensions, as FAKE_OPENAL_EXTENSIONS gives them, without the
// device clock.
inline constexpr const char* EXTENSIONS_WITHOUT_DEVICE_CLOCK =
    "ALC_ENUMERATE_ALL_EXT,ALC_ENUMERATION_EXT,ALC_EXT_thread_local_context,ALC_EXT_disconnect";

// How the run's context is made current, and whether its device has a clock:
// what most builders below need to know of the run.
struct RunOptions {
  Current current = Current::PerThread;
  Clock clock = Clock::Offered;
  // How the set-up's check for ALC_EXT_disconnect on the open device is answered.
  Answer disconnect = Answer::Resolved;
};

// The check for the device clock on the open device, and with it the asking
// of the device's rate and refresh.
Calls device_clock_check(Clock clock = Clock::Offered);
// The context made and current, then the device's extensions checked.
struct ContextOptions {
  Current current = Current::PerThread;
  int pending = 0;  // an ALC error left on the device, which the first check clears
  Clock clock = Clock::Offered;
  std::string attributes = "null";  // as the fake logs the list that alcCreateContext is given
  Answer disconnect = Answer::Resolved;  // how the check for ALC_EXT_disconnect is answered
};
Calls device_extension_checks(int pending = 0, Clock clock = Clock::Offered, Answer disconnect = Answer::Resolved);
Calls context_creation(const ContextOptions& options = {});
// The three listener calls; a fault of alListenerfv ends the placing there.
Calls listener_placement(Current current = Current::PerThread, const std::optional<Fault>& fault = {});
// The whole set-up, as it goes when nothing fails.
Calls set_up(const RunOptions& run = {});
// The set-up of a run that asks for HRTF (--hrtf): the check for it on the
// open device, answered as `answer` says; where it is offered, the context
// asks for it (ALC_HRTF_SOFT true) and its ALC_HRTF_STATUS_SOFT, `status`,
// is read once the context is made.
Calls set_up_with_hrtf(Answer answer = Answer::Resolved, int status = 1);

// One tone of a run, and what befalls it.
struct ToneOptions {
  Current current = Current::PerThread;
  Clock clock = Clock::Offered;
  // A fault of one of the tone's calls, as OpenAL gives it: a tested one ends
  // the tone there; one of the deletion of the tone before, which this tone
  // makes with the clock, shows there.
  std::optional<Fault> fault{};
  int pending = 0;  // an AL error left from an earlier call, which the test after alGenSources reports
  bool lost = false;  // the device reads as disconnected at the tone's end
  // Where its source is placed before it plays (--spatial), "x, y, z" as the
  // fake logs floats; nowhere when empty.
  std::string place{};
};
// The calls of tone `number`, untimed: 1 for the first tone of the run, whose
// source and buffer are the fake's number 1. With the clock each tone is
// deleted during the next one (or at the play-out, or the release), as
// tests/fixtures/two_discs.log shows.
Calls tone(unsigned number, const ToneOptions& options = {});
// Tones `first` to `last`, none of them failing.
Calls tones(unsigned first, unsigned last, const RunOptions& run = {});
// The two sleeps of every tone at the default pace, as the tracer logs them:
// the tone's, the gap's.
extern const std::string TONE_SLEEP;
extern const std::string GAP_SLEEP;
// The sleep of each look of the wait before the first tone.
extern const std::string START_LOOK_SLEEP;

// The fake's device clock where no setting changes it: its mix, in frames,
// and the frames that it has mixed by the program's time `milliseconds`,
// which only the program's sleeps pass (times_of). It plays in that time and
// has always mixed the mix that the time is in
// (tests/fake_openal/device_clock.hpp).
inline constexpr int DEVICE_MIX = fake_openal::DEFAULT_UPDATE;
std::int64_t frames_mixed_at(std::int64_t milliseconds);

// The end of a run whose last tone is `last`.
struct PlayOutOptions {
  Current current = Current::PerThread;
  Clock clock = Clock::Offered;
  std::optional<Fault> fault{};  // of the last tone's deletion
};
// Where the clock tells: the last tone deleted.
Calls play_out(unsigned last, const PlayOutOptions& options = {});

// No context current, and the context destroyed.
Calls context_destroyed(Current current = Current::PerThread);
Calls device_closing();
Calls library_unloaded(const std::string& left = NOTHING_LEFT, const std::string& name = "libopenal.so");
// The release at the end of the run: the tone that the run still kept
// deleted, no context current, the context destroyed, the device closed, the
// library unloaded.
struct ReleaseOptions {
  Current current = Current::PerThread;
  std::string left = NOTHING_LEFT;  // what the fake finds left as it is unloaded
  unsigned sounding = 0;  // the tone still kept, none for 0
  std::string library = "libopenal.so";  // the name that the library was loaded by
};
Calls release(const ReleaseOptions& options = {});

// Standard output of a run: the fake's one device, then the first `moves`
// move lines of a run of one (`discs` 1) or two discs.
std::string output_of(unsigned discs, unsigned moves);

}  // namespace hanoi::testing
