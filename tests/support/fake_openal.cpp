#include "support/fake_openal.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "audio/live_timing.hpp"
#include "pace.hpp"

namespace hanoi::testing {

namespace {

using namespace std::chrono_literals;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

Calls operator+(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

namespace {

// One side of a comparison of call logs: the log, what the test calls it, and
// where in it the compared calls begin.
struct LogSide {
  const char* text;
  const Calls& calls;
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
    if (shown >= side.calls.size()) {
      out << mark << std::setw(5) << shown + 1 << "  (the log ends)\n";
      break;
    }
    out << mark << std::setw(5) << shown + 1 << "  " << side.calls[shown] << "\n";
  }
}

::testing::AssertionResult compare_calls(const LogSide& actual, const LogSide& expected, std::size_t count) {
  std::size_t at = 0;
  while (at < count && actual.first + at < actual.calls.size() &&
         actual.calls[actual.first + at] == expected.calls[expected.first + at]) {
    ++at;
  }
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
  return compare_calls({actual_text, actual, 0}, {expected_text, expected, 0}, expected.size());
}

::testing::AssertionResult ends_with_calls(const char* actual_text, const char* tail_text, const Calls& actual,
                                           const Calls& tail) {
  const std::size_t first = actual.size() > tail.size() ? actual.size() - tail.size() : 0;
  return compare_calls({actual_text, actual, first}, {tail_text, tail, 0}, tail.size());
}

void preload_tracer(ProcessOptions& options) {
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  options.environment["LD_PRELOAD"] = TRACE_LIBRARY;
  // AddressSanitizer wants to be first in line; the tracer comes first instead.
  options.environment["ASAN_OPTIONS"] =
      std::string(asan_options != nullptr ? asan_options : "") + ":verify_asan_link_order=0";
}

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

FakeRunInProgress::FakeRunInProgress(const std::string& discs, const FakeOptions& options)
    : process_(HANOI_PROGRAM, fake_run_options(discs, options, scratch_.file("calls.log"))) {}

bool FakeRunInProgress::wait_for_call(const std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    const Calls calls = split_lines(read_file(scratch_.file("calls.log")));
    if (std::find(calls.begin(), calls.end(), line) != calls.end()) {
      return true;
    }
    if (!process_.streams_open()) {
      return false;
    }
    process_.read_for(2ms);
  }
  return false;
}

FakeRun FakeRunInProgress::finish() {
  FakeRun run;
  run.process = process_.finish();
  run.calls = split_lines(read_file(scratch_.file("calls.log")));
  return run;
}

FakeRun run_on_fake(const std::string& discs, const FakeOptions& options) {
  return FakeRunInProgress(discs, options).finish();
}

std::string code_text(int code) {
  if (code == 0) {
    return "0";
  }
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "0x%X", static_cast<unsigned>(code));
  return text.data();
}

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

const Extension ENUMERATE_ALL{"ALC_ENUMERATE_ALL_EXT", "alcGetEnumValue", "ALC_ALL_DEVICES_SPECIFIER", "0x1013",
                              "0"};
const Extension THREAD_LOCAL_CONTEXT{"ALC_EXT_thread_local_context", "alcGetProcAddress", "alcSetThreadContext",
                                     "alcSetThreadContext", "null"};
const Extension DISCONNECT{"ALC_EXT_disconnect", "alcGetEnumValue", "ALC_CONNECTED", "0x313", "0"};
const Extension DEVICE_CLOCK{"ALC_SOFT_device_clock", "alcGetProcAddress", "alcGetInteger64vSOFT",
                             "alcGetInteger64vSOFT", "null"};
const Extension HRTF{"ALC_SOFT_HRTF", "alcGetEnumValue", "ALC_HRTF_STATUS_SOFT", "0x1993", "0"};

const std::string NOTHING_LEFT = "unloaded: sources=0 buffers=0 contexts=0 devices=0";

Calls library_loaded(const std::string& name) {
  return {"dlopen(" + quoted(name) + ", RTLD_NOW|RTLD_LOCAL) = handle"};
}

Calls extension_check(const Extension& extension, Answer answer, int error, const std::string& device,
                      int pending) {
  Calls calls{"alcGetError(" + device + ") = " + code_text(pending),
              "alcIsExtensionPresent(" + device + ", " + quoted(extension.name) +
                  ") = " + (answer == Answer::NotOffered ? "0" : "1")};
  if (answer == Answer::NotOffered) {
    return calls;
  }
  const bool resolved = answer == Answer::Resolved;
  calls.push_back(extension.resolver + "(" + device + ", " + quoted(extension.member) +
                  ") = " + (resolved ? extension.value : extension.zero) +
                  (error != 0 ? " ! ALC " + code_text(error) : ""));
  if (resolved) {
    calls.push_back("alcGetError(" + device + ") = " + code_text(error));
  }
  return calls;
}

Calls extension_checks() { return extension_check(ENUMERATE_ALL) + extension_check(THREAD_LOCAL_CONTEXT); }

Calls device_listing(const std::string& specifier, const std::string& list) {
  return {"alcGetString(null, " + specifier + ") = " + list};
}

Calls device_opening(int major, int minor) {
  return {"alcOpenDevice(null) = device1",
          "alcGetIntegerv(device1, 0x1000, 1, {" + std::to_string(major) + "})",
          "alcGetIntegerv(device1, 0x1001, 1, {" + std::to_string(minor) + "})"};
}

Calls device_clock_check(Clock clock) {
  if (clock == Clock::NotOffered) {
    return extension_check(DEVICE_CLOCK, Answer::NotOffered, 0, "device1");
  }
  // The rate and the mixes a second of the fake's device: 1,024 frames a mix.
  return extension_check(DEVICE_CLOCK, Answer::Resolved, 0, "device1") +
         Calls{"alcGetIntegerv(device1, 0x1007, 1, {44100})", "alcGetIntegerv(device1, 0x1008, 1, {43})"};
}

Calls device_extension_checks(int pending, Clock clock) {
  return extension_check(DISCONNECT, Answer::Resolved, 0, "device1", pending) + device_clock_check(clock);
}

Calls context_creation(Current current, int pending, Clock clock, const std::string& attributes) {
  return Calls{"alcCreateContext(device1, " + attributes + ") = context1", make_current_call(current)} +
         device_extension_checks(pending, clock);
}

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

Calls set_up(Current current, Clock clock) {
  return library_loaded() + extension_checks() + device_listing() + device_opening() +
         context_creation(current, 0, clock) + listener_placement(current);
}

Calls set_up_with_hrtf(Answer answer, int status) {
  const bool offered = answer == Answer::Resolved;
  // ALC_HRTF_SOFT (0x1992) true, as the fake logs attributes, in decimal.
  return library_loaded() + extension_checks() + device_listing() + device_opening() +
         extension_check(HRTF, answer, 0, "device1") +
         context_creation(Current::PerThread, 0, Clock::Offered, offered ? "{6546, 1, 0}" : "null") +
         (offered ? Calls{"alcGetIntegerv(device1, 0x1993, 1, {" + std::to_string(status) + "})"} : Calls{}) +
         listener_placement();
}

namespace {

// Where the fake's device clock stands for one tone of a run, as the program
// reads it: before the tone's upload (and after its play, in the same mix),
// and when the tone goes, after the next one's tone or at the end of its own
// gap in the play-out, in nanoseconds; and the frames of silence ahead of its
// samples, from its mix to its beat. The device mixes 1,024 frames at a time, one mix ahead of the
// program's time; the run waits 25 ms for its clock to move first, then a
// tone every 166 ms. The program takes a mix of 1,026 frames from the refresh
// of 43, puts the first beat that far after the first mix, and each next one
// 7,320.6 frames on.
struct ToneOnClock {
  const char* mixed;
  unsigned silence;
  const char* mixed_during_next;
  const char* mixed_after_gap;
};

const ToneOnClock& tone_on_clock(unsigned number) {
  static const std::array<ToneOnClock, 3> tones{{
      // 2,048 frames at 25 ms; the beat at 3,074; 14,336 at 316 ms; 9,216 at 191 ms
      {"46439909", 1'026, "325079365", "208979591"},
      // 9,216 at 191 ms; 10,395; 21,504 at 482 ms; 16,384 at 357 ms
      {"208979591", 1'179, "487619047", "371519274"},
      // 16,384 at 357 ms; 17,715; 28,672 at 648 ms; 23,552 at 523 ms
      {"371519274", 1'331, "650158730", "534058956"},
  }};
  return tones.at(number - 1);
}

std::string clock_read(const char* nanoseconds) {
  return std::string("alcGetInteger64vSOFT(device1, 0x1600, 1, {") + nanoseconds + "})";
}

// The error that `fault` gives the call of `function` for tone `number`, or 0.
int fault_of(const std::optional<Fault>& fault, const std::string& function, unsigned number) {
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
  const std::string n = std::to_string(number);
  const int source_fault = fault_of(fault, "alDeleteSources", number);
  const int buffer_fault = source_fault != 0 ? 0xA004 : fault_of(fault, "alDeleteBuffers", number);
  return {make_current_call(current), logged("alDeleteSources(1, {" + n + "})", source_fault),
          make_current_call(current), logged("alDeleteBuffers(1, {" + n + "})", buffer_fault)};
}

// A tone that has sounded, deleted once the clock, reading `mixed`, shows it
// mixed whole.
Calls deletion_once_mixed(unsigned number, const char* mixed, Current current, const std::optional<Fault>& fault) {
  return Calls{clock_read(mixed)} + deletion(number, current, fault);
}

// Between playing a tone and the end of its gap: the tone's sleep, the
// device's latency asked while it plays out, the tone before it deleted (a
// fault of its deletion is `fault`), the gap, and whether the device is still
// there.
Calls sounding(unsigned number, Current current, const std::optional<Fault>& fault, bool on_clock, bool lost) {
  const std::string connected = std::string("alcGetIntegerv(device1, 0x313, 1, {") + (lost ? "0" : "1") + "})";
  if (!on_clock) {
    return {TONE_SLEEP, GAP_SLEEP, connected};
  }
  Calls calls{TONE_SLEEP, "alcGetInteger64vSOFT(device1, 0x1601, 1, {25000000})"};
  if (number > 1) {
    calls = calls + deletion_once_mixed(number - 1, tone_on_clock(number - 1).mixed_during_next, current, fault);
  }
  return calls + Calls{GAP_SLEEP, connected};
}

}  // namespace

Calls start_wait() {
  const std::string still = clock_read("23219954");
  const std::string look = "sleep(" + std::to_string(START_LOOK_MS) + " ms)";
  return {still, look, still, look, still, look, still, look, still, look, clock_read("46439909")};
}

Calls tone(unsigned number, Current current, const std::optional<Fault>& fault, int pending, bool lost,
           Clock clock) {
  const std::string n = std::to_string(number);
  const ToneOnClock* on_clock = clock == Clock::Offered ? &tone_on_clock(number) : nullptr;
  const auto own_fault = [&](const std::string& function) { return fault_of(fault, function, number); };
  const std::string now = make_current_call(current);
  const std::string source_deleted = "alDeleteSources(1, {" + n + "})";
  const std::string buffer_deleted = "alDeleteBuffers(1, {" + n + "})";

  const int source_fault = own_fault("alGenSources");
  Calls calls = number == 1 && on_clock != nullptr ? start_wait() : Calls{};
  calls = calls + Calls{now, logged(source_fault != 0 ? "alGenSources(1, {})" : "alGenSources(1, {" + n + "})",
                                    source_fault)};
  if (source_fault != 0) {
    return calls + Calls{"alGetError() = " + code_text(source_fault)};
  }
  // An error left by the tone before: the source that came all the same goes.
  if (pending != 0) {
    return calls + Calls{"alGetError() = " + code_text(pending), now, source_deleted};
  }
  calls.emplace_back("alGetError() = 0");
  if (on_clock != nullptr) {
    calls.push_back(clock_read(on_clock->mixed));
  }
  const int buffer_fault = own_fault("alGenBuffers");
  calls = calls + Calls{now,
                        logged(buffer_fault != 0 ? "alGenBuffers(1, {})" : "alGenBuffers(1, {" + n + "})",
                               buffer_fault),
                        "alGetError() = " + code_text(buffer_fault)};
  if (buffer_fault != 0) {
    return calls + Calls{now, source_deleted};
  }
  const int upload_fault = own_fault("alBufferData");
  const unsigned bytes = 11'000 + (on_clock != nullptr ? 2 * on_clock->silence : 0);
  calls = calls + Calls{now, logged("alBufferData(" + n + ", 0x1101, data, " + std::to_string(bytes) + ", 44100)",
                                    upload_fault),
                        "alGetError() = " + code_text(upload_fault)};
  if (upload_fault != 0) {
    return calls + Calls{now, buffer_deleted, now, source_deleted};
  }
  calls = calls + Calls{now, logged("alSourcei(" + n + ", 0x1009, " + n + ")", own_fault("alSourcei")), now,
                        logged("alSourcePlay(" + n + ")", own_fault("alSourcePlay"))};
  if (on_clock != nullptr) {
    calls.push_back(clock_read(on_clock->mixed));
  }
  calls = calls + sounding(number, current, fault, on_clock != nullptr, lost);
  // On the clock the tone stays, unless the device is gone.
  if (on_clock != nullptr && !lost) {
    return calls;
  }
  return calls + deletion(number, current, fault);
}

Calls placed(Calls calls, unsigned number, const std::string& place, Current current) {
  const std::string n = std::to_string(number);
  const auto play = std::find(calls.begin(), calls.end(), "alSourcePlay(" + n + ")");
  // Before the context made current for the play.
  if (play != calls.begin() && play != calls.end()) {
    calls.insert(play - 1, {make_current_call(current), "alSource3f(" + n + ", 0x1004, " + place + ")"});
  }
  return calls;
}

const std::string TONE_SLEEP = "sleep(" + std::to_string(TONE_MS) + " ms)";
const std::string GAP_SLEEP = "sleep(" + std::to_string(GAP_MS) + " ms)";

Calls play_out(unsigned last, Current current, Clock clock, const std::optional<Fault>& fault) {
  if (clock == Clock::NotOffered) {
    return {};
  }
  return deletion_once_mixed(last, tone_on_clock(last).mixed_after_gap, current, fault) + Calls{"sleep(25 ms)"};
}

Calls tones(unsigned first, unsigned last, Current current, Clock clock) {
  Calls calls;
  for (unsigned number = first; number <= last; ++number) {
    calls = calls + tone(number, current, {}, 0, false, clock);
  }
  return calls;
}

Calls device_closing() { return {"alcCloseDevice(device1) = 1"}; }

Calls library_unloaded(const std::string& left, const std::string& name) {
  return {"dlclose(" + quoted(name) + ")", left};
}

Calls release(Current current, const std::string& left, unsigned sounding) {
  const Calls tone = sounding != 0 ? deletion(sounding, current) : Calls{};
  return tone + Calls{make_current_call(current, "null"), "alcDestroyContext(context1)"} + device_closing() +
         library_unloaded(left);
}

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
