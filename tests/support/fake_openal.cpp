/*
 * Builds the call logs that tests expect from a run on the fake, starts such runs and compares the
 * two logs. Small builders each give the lines of one step, and operator+ joins them into a
 * set-up, tones and a release, with faults and early ends worked in where the options ask for
 * them. The builders leave out sleeps and clock readings and write an upload's size as
 * UPLOAD_SIZE, so an actual log has to go through untimed before it can equal them.
 */
#include "support/fake_openal.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "audio/live_timing.hpp"
#include "audio/playback.hpp"
#include "fake_openal/device_clock.hpp"
#include "pace.hpp"
#include "tones.hpp"

namespace hanoi::testing {

namespace {

using namespace std::chrono_literals;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Takes the left side by value, so in a long chain the growing log is moved along and not copied
// at each plus. Calls is a plain standard vector, so argument-dependent lookup does not find this
// operator: code outside the namespace has to bring it in by name.
Calls operator+(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

namespace {

// One side of a comparison of call logs: the log, what the test calls it, and
// where in it the compared calls begin.
struct LogSide {
  const char* text;
  // A reference, so the log has to outlive the comparison.
  const Calls& calls;
  // 0 when whole logs are compared; for a tail, the index in the full log at which the tail should
  // begin.
  std::size_t first;
};

// The calls of `side` around its `at`-th compared call, numbered by their line
// in the log, the one at `at` marked, and the log's end where it comes first.
void show_around(std::ostream& out, const LogSide& side, std::size_t at) {
  constexpr std::size_t CONTEXT = 3;
  const std::size_t line = side.first + at;
  out << "  " << side.text << " (" << side.calls.size() << " calls):\n";
  for (std::size_t shown = line > CONTEXT ? line - CONTEXT : 0; shown <= line + CONTEXT; ++shown) {
    const char* mark = shown == line ? "  > " : "    ";
    // If the difference is that this log is too short, the mark lands on its end. For a log of 5
    // calls that differs at index 5, calls 3 to 5 are shown and then the marked end as 6.
    if (shown >= side.calls.size()) {
      out << mark << std::setw(5) << shown + 1 << "  (the log ends)\n";
      break;
    }
    out << mark << std::setw(5) << shown + 1 << "  " << side.calls[shown] << "\n";
  }
}

::testing::AssertionResult compare_calls(const LogSide& actual, const LogSide& expected, std::size_t count) {
  // Walks both logs until they differ. actual.first must not lie past the end of its log, or the
  // subtraction below would wrap, and expected must hold count calls from its own first.
  std::size_t at = 0;
  while (at < count && actual.first + at < actual.calls.size() &&
         actual.calls[actual.first + at] == expected.calls[expected.first + at]) {
    ++at;
  }
  // Both halves are needed: the first says that the expected calls all came, the second that no
  // more followed. A surplus call is reported at its own line, against the end of the expected
  // log.
  if (at == count && actual.calls.size() - actual.first == count) {
    return ::testing::AssertionSuccess();
  }
  std::ostringstream out;
  out << "The call logs differ first at " << actual.text << ":" << actual.first + at + 1 << " and "
      << expected.text << ":" << expected.first + at + 1 << "\n";
  show_around(out, actual, at);
  show_around(out, expected, at);
  return ::testing::AssertionFailure() << out.str();
}

}  // namespace

::testing::AssertionResult same_calls(const char* actual_text, const char* expected_text, const Calls& actual,
                                      const Calls& expected) {
  // The two texts followed by the two values are the form that GoogleTest's EXPECT_PRED_FORMAT2
  // calls, which passes the expressions as written in the test.
  return compare_calls({actual_text, actual, 0}, {expected_text, expected, 0}, expected.size());
}

::testing::AssertionResult ends_with_calls(const char* actual_text, const char* tail_text, const Calls& actual,
                                           const Calls& tail) {
  // With 10 calls and a tail of 3 the comparison starts at index 7. A tail longer than the log is
  // compared from the start and fails, as the log runs out before it.
  const std::size_t first = actual.size() > tail.size() ? actual.size() - tail.size() : 0;
  return compare_calls({actual_text, actual, first}, {tail_text, tail, 0}, tail.size());
}

// Replaces any LD_PRELOAD and ASAN_OPTIONS already set in options. The sanitizer settings of the
// test's own environment are carried over, with the new one added after them; getenv gives null
// where there are none, which a string cannot be built from.
void preload(ProcessOptions& options, const std::string& library) {
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  options.environment["LD_PRELOAD"] = library;
  // AddressSanitizer wants to be first in line; the library comes first instead.
  options.environment["ASAN_OPTIONS"] =
      std::string(asan_options != nullptr ? asan_options : "") + ":verify_asan_link_order=0";
}

void preload_tracer(ProcessOptions& options) { preload(options, TRACE_LIBRARY); }

// Puts the program's options ahead of the discs, and points the process at the fake's folder and
// at the file for its log. The settings are written last, so one that names a variable set above,
// such as SLEEPS, replaces it.
ProcessOptions fake_run_options(const std::string& discs, const FakeOptions& options, const std::string& log) {
  ProcessOptions process;
  process.launcher = options.launcher;
  process.arguments.insert(process.arguments.end(), options.options.begin(), options.options.end());
  process.arguments.push_back(discs);
  process.timeout = 30s;
  preload_tracer(process);
  process.environment["LD_LIBRARY_PATH"] = options.library_folder;
  process.environment["FAKE_OPENAL_LOG"] = log;
  if (options.real_sleeps) {
    process.environment["FAKE_OPENAL_SLEEPS"] = "real";
  }
  for (const auto& [name, value] : options.settings) {
    process.environment["FAKE_OPENAL_" + name] = value;
  }
  return process;
}

// process_ is built from a path in scratch_, and members are initialised in the order of their
// declaration, so scratch_ has to be declared first.
FakeRunInProgress::FakeRunInProgress(const std::string& discs, const FakeOptions& options)
    : process_(HANOI_PROGRAM, fake_run_options(discs, options, scratch_.file("calls.log"))) {}

// Reads the whole log again at each turn and looks for a line equal to the one asked for, so a
// call logged with an error behind it does not count. It gives up after 20 seconds, before the 30
// second timeout set for the process.
bool FakeRunInProgress::wait_for_call(const std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    const Calls calls = split_lines(read_file(scratch_.file("calls.log")));
    if (std::find(calls.begin(), calls.end(), line) != calls.end()) {
      return true;
    }
    // Looked at after the log, so that a call already logged by a process that has since closed
    // its streams is still found.
    if (!process_.streams_open()) {
      return false;
    }
    process_.read_for(2ms);
  }
  return false;
}

// The process has to finish before the log is read, or the last calls could be missing from it.
FakeRun FakeRunInProgress::finish() {
  FakeRun run;
  run.process = process_.finish();
  run.calls = split_lines(read_file(scratch_.file("calls.log")));
  return run;
}

FakeRun run_on_fake(const std::string& discs, const FakeOptions& options) {
  return FakeRunInProgress(discs, options).finish();
}

// Zero is written without the prefix, as the expected lines have it in "alGetError() = 0"; the
// code 40961 gives "0xA001". Sixteen characters are enough for the prefix, eight digits and the
// closing null.
std::string code_text(int code) {
  if (code == 0) {
    return "0";
  }
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "0x%X", static_cast<unsigned>(code));
  return text.data();
}

// The second buffer's creation failing with 0xA005 reads "alGenBuffers:2:0xA005". Calls are
// counted from 1, as fault_of and listener_placement count them.
std::string fault_setting(const Fault& fault) {
  return fault.function + ":" + std::to_string(fault.call) + ":" + code_text(fault.code);
}

std::string al_error_text(int code) {
  switch (code) {
    case 0xA001: return "MURVO ERROR: AL Invalid Name";
    case 0xA002: return "MURVO ERROR: ALC Invalid Enum";
    case 0xA003: return "MURVO ERROR: ALC Invalid Value";
    case 0xA004: return "MURVO ERROR: AL Invalid Operation";
    case 0xA005: return "MURVO ERROR: ALC Out of Memory";
    default: return "MURVO ERROR: Unknown AL error";
  }
}

// AL and ALC use the same range of codes for different errors, so the text depends on which of
// them raised the code: 0xA001 is an invalid name in al_error_text and an invalid device here.
std::string alc_error_text(int code) {
  switch (code) {
    case 0xA001: return "MURVO ERROR: ALC Invalid Device";
    case 0xA002: return "MURVO ERROR: ALC Invalid Context";
    case 0xA003: return "MURVO ERROR: ALC Invalid Enum";
    case 0xA004: return "MURVO ERROR: ALC Invalid Value";
    case 0xA005: return "MURVO ERROR: ALC Out of Memory";
    default: return "MURVO ERROR: Unknown ALC error";
  }
}

std::string make_current_call(Current current, const std::string& context) {
  return (current == Current::PerThread ? "alcSetThreadContext(" : "alcMakeContextCurrent(") + context +
         ") = 1";
}

// The last two fields are what the resolver logs when the member resolves and when it does not. An
// enum value fails as 0, an entry point as null.
const Extension ENUMERATE_ALL{"ALC_ENUMERATE_ALL_EXT", "alcGetEnumValue", "ALC_ALL_DEVICES_SPECIFIER", "0x1013",
                              "0"};
const Extension THREAD_LOCAL_CONTEXT{"ALC_EXT_thread_local_context", "alcGetProcAddress", "alcSetThreadContext",
                                     "alcSetThreadContext", "null"};
const Extension DISCONNECT{"ALC_EXT_disconnect", "alcGetEnumValue", "ALC_CONNECTED", "0x313", "0"};
const Extension DEVICE_CLOCK{"ALC_SOFT_device_clock", "alcGetProcAddress", "alcGetInteger64vSOFT",
                             "alcGetInteger64vSOFT", "null"};
const Extension HRTF{"ALC_SOFT_HRTF", "alcGetEnumValue", "ALC_HRTF_STATUS_SOFT", "0x1993", "0"};

// The line that follows dlclose where all was released; library_unloaded takes other counts for a
// run that left something.
const std::string NOTHING_LEFT = "unloaded: sources=0 buffers=0 contexts=0 devices=0";

Calls library_loaded(const std::string& name) {
  return {"dlopen(" + quoted(name) + ", RTLD_NOW|RTLD_LOCAL) = handle"};
}

// Gives two lines when the extension is not offered, three when it is offered but its member does
// not resolve, and four when it does. pending is an error left from before, which the first read
// picks up; error is one that the resolving itself raises.
Calls extension_check(const Extension& extension, const CheckOptions& options) {
  const std::string& device = options.device;
  const bool offered = options.answer != Answer::NotOffered;
  Calls calls{"alcGetError(" + device + ") = " + code_text(options.pending),
              "alcIsExtensionPresent(" + device + ", " + quoted(extension.name) + ") = " + (offered ? "1" : "0")};
  if (!offered) {
    return calls;
  }
  const bool resolved = options.answer == Answer::Resolved;
  calls.push_back(extension.resolver + "(" + device + ", " + quoted(extension.member) +
                  ") = " + (resolved ? extension.value : extension.zero) +
                  (options.error != 0 ? " ! ALC " + code_text(options.error) : ""));
  // An error is read back only after a member that resolved, the same rule that
  // alc_error_read_after holds logs to. One raised by a member that did not resolve stays for the
  // next read on that device, whose pending has to name it.
  if (resolved) {
    calls.push_back("alcGetError(" + device + ") = " + code_text(options.error));
  }
  return calls;
}

Calls extension_checks() { return extension_check(ENUMERATE_ALL) + extension_check(THREAD_LOCAL_CONTEXT); }

Calls device_listing(const std::string& specifier, const std::string& list) {
  return {"alcGetString(null, " + specifier + ") = " + list};
}

Calls device_opening(const OpeningOptions& options) {
  return {"alcOpenDevice(" + options.device + ") = device1",
          "alcGetIntegerv(device1, 0x1000, 1, {" + std::to_string(options.major) + "})",
          "alcGetIntegerv(device1, 0x1001, 1, {" + std::to_string(options.minor) + "})"};
}

namespace {

// The fake's device, as a run on it has it where no setting changes it.
constexpr int DEVICE_RATE = fake_openal::DEFAULT_FREQUENCY;
// Worked out by the fake's own function from its rate and mix, so the expected refresh follows if
// either is changed.
constexpr int DEVICE_REFRESH = fake_openal::refresh_of(DEVICE_RATE, DEVICE_MIX);
// Its rate is the one that the tones' samples are declared at, so that the
// silence ahead of a tone's samples and the samples are the device's frames
// as they are.
static_assert(DEVICE_RATE == BUFFER_RATE);

}  // namespace

// The rate and the refresh are asked for only where the clock is offered. That is why device_in
// finds no rate in a log without a clock, and keeps_the_call_rules then leaves out the clock's
// rules.
Calls device_clock_check(Clock clock) {
  if (clock == Clock::NotOffered) {
    return extension_check(DEVICE_CLOCK, {.answer = Answer::NotOffered, .device = "device1"});
  }
  return extension_check(DEVICE_CLOCK, {.device = "device1"}) +
         Calls{"alcGetIntegerv(device1, 0x1007, 1, {" + std::to_string(DEVICE_RATE) + "})",
               "alcGetIntegerv(device1, 0x1008, 1, {" + std::to_string(DEVICE_REFRESH) + "})"};
}

// Only the first check gets pending, since its read of the error clears it before the clock is
// asked for.
Calls device_extension_checks(int pending, Clock clock, Answer disconnect) {
  return extension_check(DISCONNECT, {.answer = disconnect, .device = "device1", .pending = pending}) +
         device_clock_check(clock);
}

// The device's extensions are checked after the new context is made current, so an error that the
// creation leaves on the device shows in the first of those checks.
Calls context_creation(const ContextOptions& options) {
  return Calls{"alcCreateContext(device1, " + options.attributes + ") = context1",
               make_current_call(options.current)} +
         device_extension_checks(options.pending, options.clock, options.disconnect);
}

// Sets three properties of the listener, each with its own context call and error read. A fault at
// call 2 gives six lines: three for the first setting, then the context call, the setting with its
// error and the read of that code. The third is not tried.
Calls listener_placement(Current current, const std::optional<Fault>& fault) {
  const std::array<std::string, 3> settings{"0x1004, {1, 4, 5}", "0x1006, {2.5, 0, 0}",
                                            "0x100F, {0, 0, 1, 0, 1, 0}"};
  Calls calls;
  for (unsigned call = 1; call <= settings.size(); ++call) {
    const bool fails = fault && fault->function == "alListenerfv" && fault->call == call;
    const int code = fails ? fault->code : 0;
    calls =
        calls + Calls{make_current_call(current),
                      "alListenerfv(" + settings[call - 1] + ")" + (fails ? " ! AL " + code_text(code) : ""),
                      "alGetError() = " + code_text(code)};
    if (fails) {
      break;
    }
  }
  return calls;
}

// The order is that of the run: the library and what can be asked without a device, then the
// device, its context and the listener.
Calls set_up(const RunOptions& run) {
  return library_loaded() + extension_checks() + device_listing() + device_opening() +
         context_creation({.current = run.current, .clock = run.clock, .disconnect = run.disconnect}) +
         listener_placement(run.current);
}

Calls set_up_with_hrtf(Answer answer, int status) {
  // Any other answer counts as not offered: the context is then made without attributes and the
  // status is not asked for. The check itself has to come before the context, as its answer
  // decides the attributes.
  const bool offered = answer == Answer::Resolved;
  // ALC_HRTF_SOFT (0x1992) true, as the fake logs attributes, in decimal.
  return library_loaded() + extension_checks() + device_listing() + device_opening() +
         extension_check(HRTF, {.answer = answer, .device = "device1"}) +
         context_creation({.attributes = offered ? "{6546, 1, 0}" : "null"}) +
         (offered ? Calls{"alcGetIntegerv(device1, 0x1993, 1, {" + std::to_string(status) + "})"} : Calls{}) +
         listener_placement();
}

// The device mixes whole blocks, so the result is a multiple of DEVICE_MIX and stands still
// between two mixes.
std::int64_t frames_mixed_at(std::int64_t milliseconds) {
  return fake_openal::mixes_made_by(milliseconds, DEVICE_RATE, DEVICE_MIX) * DEVICE_MIX;
}

namespace {

// The error that `fault` gives the call of `function` for tone `number`, or 0.
int fault_of(const std::optional<Fault>& fault, const std::string& function, unsigned number) {
  // The tone's number can stand for the count of calls because a tone makes one call of each
  // function asked about here, and both count from 1.
  return fault && fault->function == function && fault->call == number ? fault->code : 0;
}

// A call as the fake logs it, with the error it raised, if any.
std::string logged(const std::string& call, int raised) {
  return raised != 0 ? call + " ! AL " + code_text(raised) : call;
}

// The source and buffer of tone `number` deleted, as the fake logs them. A
// source that OpenAL did not delete still holds its buffer, which then cannot
// be deleted either.
Calls deletion(unsigned number, Current current, const std::optional<Fault>& fault = {}) {
  // The source goes first because it holds the buffer. A fault of the source's deletion therefore
  // decides the buffer's as well, and overrides one asked for on alDeleteBuffers.
  const std::string n = std::to_string(number);
  const int source_fault = fault_of(fault, "alDeleteSources", number);
  const int buffer_fault = source_fault != 0 ? 0xA004 : fault_of(fault, "alDeleteBuffers", number);
  return {make_current_call(current), logged("alDeleteSources(1, {" + n + "})", source_fault),
          make_current_call(current), logged("alDeleteBuffers(1, {" + n + "})", buffer_fault)};
}

// The device's latency, as the program asks it while a tone plays.
const std::string LATENCY_READ =
    "alcGetInteger64vSOFT(device1, 0x1601, 1, {" + std::to_string(fake_openal::DEFAULT_LATENCY_NS) + "})";

// Between playing tone `number` and the end of its gap: on the clock the
// device's latency asked while it plays out and the tone before it deleted
// (a fault of its deletion is the options'), then whether the device is
// still there.
Calls sounding(unsigned number, const ToneOptions& options) {
  const Calls connected{std::string("alcGetIntegerv(device1, 0x313, 1, {") + (options.lost ? "0" : "1") + "})"};
  if (options.clock == Clock::NotOffered) {
    return connected;
  }
  // The tone before is deleted while this one sounds, so the fault is looked up under number - 1.
  // The first tone has none before it.
  const Calls before = number > 1 ? deletion(number - 1, options.current, options.fault) : Calls{};
  return Calls{LATENCY_READ} + before + connected;
}

}  // namespace

// Follows the program step by step and returns early at the first error it reads, with the
// deletions that clear away what was made so far. A tone that gets through ends deleted, or, on
// the clock, is left for the next tone or play_out to delete.
Calls tone(unsigned number, const ToneOptions& options) {
  const std::string n = std::to_string(number);
  const bool on_clock = options.clock == Clock::Offered;
  const auto own_fault = [&](const std::string& function) { return fault_of(options.fault, function, number); };
  const std::string now = make_current_call(options.current);
  const std::string source_deleted = "alDeleteSources(1, {" + n + "})";
  const std::string buffer_deleted = "alDeleteBuffers(1, {" + n + "})";

  const int source_fault = own_fault("alGenSources");
  Calls calls{now, logged(source_fault != 0 ? "alGenSources(1, {})" : "alGenSources(1, {" + n + "})", source_fault)};
  if (source_fault != 0) {
    return calls + Calls{"alGetError() = " + code_text(source_fault)};
  }
  // An error left by the tone before: the source that came all the same goes.
  if (options.pending != 0) {
    // The creation worked but its read shows the older error, so the program takes it as failed.
    // The new source is deleted, and no buffer exists yet.
    return calls + Calls{"alGetError() = " + code_text(options.pending), now, source_deleted};
  }
  calls.emplace_back("alGetError() = 0");
  const int buffer_fault = own_fault("alGenBuffers");
  calls = calls + Calls{now,
                        logged(buffer_fault != 0 ? "alGenBuffers(1, {})" : "alGenBuffers(1, {" + n + "})",
                               buffer_fault),
                        "alGetError() = " + code_text(buffer_fault)};
  if (buffer_fault != 0) {
    // Only the source was made, so only it is deleted.
    return calls + Calls{now, source_deleted};
  }
  const int upload_fault = own_fault("alBufferData");
  calls = calls + Calls{now,
                        logged("alBufferData(" + n + ", 0x1101, data, " + UPLOAD_SIZE + ", " +
                                   std::to_string(BUFFER_RATE) + ")",
                               upload_fault),
                        "alGetError() = " + code_text(upload_fault)};
  if (upload_fault != 0) {
    // The buffer can go before the source here because it has not been attached yet. Once
    // alSourcei has run, the order has to be the one in deletion.
    return calls + Calls{now, buffer_deleted, now, source_deleted};
  }
  // A fault here or in alSourcePlay shows on the call but no read follows, as the program does not
  // test these two. The error stays until the next alGetError, which is the case that pending
  // describes for the tone after.
  calls = calls + Calls{now, logged("alSourcei(" + n + ", 0x1009, " + n + ")", own_fault("alSourcei"))};
  if (!options.place.empty()) {
    calls = calls + Calls{now, "alSource3f(" + n + ", 0x1004, " + options.place + ")"};
  }
  calls = calls + Calls{now, logged("alSourcePlay(" + n + ")", own_fault("alSourcePlay"))} + sounding(number, options);
  // On the clock the tone stays, unless the device is gone.
  if (on_clock && !options.lost) {
    // The source is still sounding at this point. sounding for the next tone, or play_out after
    // the last, adds the deletion, so leaving both out of an expected log leaves a source and a
    // buffer over.
    return calls;
  }
  return calls + deletion(number, options.current, options.fault);
}

// Both ends are included, and a first above last gives no calls. On the clock the last tone is
// left undeleted, so play_out or a release that names it has to follow.
Calls tones(unsigned first, unsigned last, const RunOptions& run) {
  Calls calls;
  for (unsigned number = first; number <= last; ++number) {
    calls = calls + tone(number, {.current = run.current, .clock = run.clock});
  }
  return calls;
}

// These follow the form that is_sleep looks for, and belong in logs compared with their timing;
// untimed takes such lines out.
const std::string TONE_SLEEP = "sleep(" + std::to_string(TONE_MS) + " ms)";
const std::string GAP_SLEEP = "sleep(" + std::to_string(GAP_MS) + " ms)";
const std::string START_LOOK_SLEEP = "sleep(" + std::to_string(START_LOOK_MS) + " ms)";

// Without a clock the last tone was already deleted by tone, so nothing is left to do.
Calls play_out(unsigned last, const PlayOutOptions& options) {
  return options.clock == Clock::Offered ? deletion(last, options.current, options.fault) : Calls{};
}

// The context is let go by making null current before it is destroyed, since OpenAL does not allow
// a context to be destroyed while it is current.
Calls context_destroyed(Current current) {
  return {make_current_call(current, "null"), "alcDestroyContext(context1)"};
}

Calls device_closing() { return {"alcCloseDevice(device1) = 1"}; }

// The counts come after dlclose because they are logged as the library is unloaded.
Calls library_unloaded(const std::string& left, const std::string& name) {
  return {"dlclose(" + quoted(name) + ")", left};
}

// Goes from the inside out, a tone still sounding, the context, the device and the library, which
// is the order that releases_what_it_makes asks for. A sounding of 0 means that no tone is left,
// as tones are numbered from 1.
Calls release(const ReleaseOptions& options) {
  const Calls tone = options.sounding != 0 ? deletion(options.sounding, options.current) : Calls{};
  return tone + context_destroyed(options.current) + device_closing() +
         library_unloaded(options.left, options.library);
}

// One disc repeats its single move as often as asked; any other number of discs gets the moves for
// two. There are three of those, and at throws for a fourth instead of reading past the array.
std::string output_of(unsigned discs, unsigned moves) {
  const std::array<std::string, 3> two_disc_moves{"Moving disc size 1/1 from 1 to 2\n",
                                                  "Moving disc size 2/2 from 1 to 3\n",
                                                  "Moving disc size 1/1 from 2 to 3\n"};
  std::string out = "Found device: Fake Device\n";
  for (unsigned move = 0; move < moves; ++move) {
    out += discs == 1 ? "Moving disc size 1/1 from 1 to 3\n" : two_disc_moves.at(move);
  }
  return out;
}

}  // namespace hanoi::testing
