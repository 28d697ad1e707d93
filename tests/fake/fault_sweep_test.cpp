// The fault sweep: the real program against the fake OpenAL library, with each
// OpenAL call whose error the program tests made to fail in turn, with every
// AL or ALC code it can meet (the five of OpenAL and two beside them), at the
// first call and at a later one; and the calls it does not test, to show that
// their errors surface where OpenAL reports them, or nowhere. Every case checks
// the exact standard output, the message on standard error, the exit status
// and every call made that the timing does not decide: so what was made is seen released on every path
// (status 0, 1 and 2), the failed tone's own source and buffer first, down to
// the library's unloading, and every case keeps the rules of the calls
// (support/call_rules.hpp) that hold on every end.
//
// Run on its own, the program prints how many cases it tried and passed.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_openal.hpp"

namespace hanoi::testing {
namespace {

struct FaultCase {
  std::string name;
  std::map<std::string, std::string> settings;
  std::string discs;
  std::string out;
  std::string message{};  // the first line on standard error; none where empty
  int status = 0;
  Calls calls;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

constexpr std::array<int, 7> CODES{0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0xA000, 0xA006};

std::string case_name(const Fault& fault, const std::string& suffix = "") {
  return fault.function + "_" + std::to_string(fault.call) + "_" + code_text(fault.code).substr(2) + suffix;
}

std::map<std::string, std::string> al_fault(const Fault& fault) { return {{"AL_ERROR", fault_setting(fault)}}; }
std::map<std::string, std::string> alc_fault(const Fault& fault) {
  return {{"ALC_ERROR", fault_setting(fault)}};
}

std::string open_failure(const std::string& text) { return "hanoi: cannot open audio output: " + text; }

// The set-up's message for an AL or ALC code: the error's text, and the code
// itself where the text is that of an unknown error.
std::string open_failure(const std::string& text, int code) {
  const bool known = code >= 0xA001 && code <= 0xA005;
  return open_failure(text) + (known ? "" : " (code " + code_text(code) + ")");
}
std::string tone_failure(const std::string& text) { return "Failed to play sound: " + text + "\n"; }

Calls up_to_opening() { return library_loaded() + extension_checks() + device_listing() + device_opening(); }

// The device's ALC errors around a context that came back null: the one that
// alcCreateContext raised, if any, and the one read after it, which is an
// earlier call's where it raised none.
struct NullContextErrors {
  int raised;
  int read;
};

// A context that came back null after `opened`: the device closed and the
// library unloaded.
Calls null_context(const Calls& opened, const NullContextErrors& errors) {
  return opened +
         Calls{"alcCreateContext(device1, null) = null" +
                   (errors.raised != 0 ? " ! ALC " + code_text(errors.raised) : ""),
               "alcGetError(device1) = " + code_text(errors.read)} +
         device_closing() + library_unloaded();
}

// A one-disc run whose set-up fails with `message`, status 1, before its move.
FaultCase failed_set_up(const std::string& name, const std::map<std::string, std::string>& settings,
                        const std::string& message, Calls calls) {
  return {.name = name,
          .settings = settings,
          .discs = "1",
          .out = output_of(1, 0),
          .message = message,
          .status = 1,
          .calls = std::move(calls)};
}

// A listener call that fails ends the set-up: the context is destroyed, the
// device closed and the library unloaded.
void add_listener_faults(std::vector<FaultCase>& cases) {
  for (unsigned call = 1; call <= 3; ++call) {
    for (const int code : CODES) {
      const Fault fault{"alListenerfv", call, code};
      cases.push_back(failed_set_up(
          case_name(fault), al_fault(fault), open_failure(al_error_text(code), code),
          up_to_opening() + context_creation() + listener_placement(Current::PerThread, fault) + release()));
    }
  }
}

// A tone that cannot be made ends the run after its move line with status 2,
// once the tone has deleted what it made and the output is released.
void add_tone_faults(std::vector<FaultCase>& cases) {
  for (const char* function : {"alGenSources", "alGenBuffers", "alBufferData"}) {
    for (unsigned call = 1; call <= 2; ++call) {
      for (const int code : CODES) {
        const Fault fault{function, call, code};
        cases.push_back({.name = case_name(fault),
                         .settings = al_fault(fault),
                         .discs = "2",
                         .out = output_of(2, call) + tone_failure(al_error_text(code)),
                         .status = 2,
                         .calls = set_up() + tones(1, call - 1) + tone(call, {.fault = fault}) +
                                  release({.sounding = call - 1})});
      }
    }
  }
}

// The calls of a tone that the program does not test: an error surfaces at
// the test of the next tone made after it, which deletes that tone's source
// again: the second, or for a deletion, which comes during the next tone, the
// third. One of the last tone never surfaces. What OpenAL refused to delete
// is left at the end.
void add_untested_faults(std::vector<FaultCase>& cases) {
  struct Untested {
    const char* function;
    unsigned surfacing_tone;  // where the error of the first tone's call surfaces
    std::string left;
  };
  const std::vector<Untested> untested{
      {"alSourcei", 2, NOTHING_LEFT},
      {"alSourcePlay", 2, NOTHING_LEFT},
      {"alDeleteSources", 3, "unloaded: sources=1 buffers=1 contexts=0 devices=0"},
      {"alDeleteBuffers", 3, "unloaded: sources=0 buffers=1 contexts=0 devices=0"},
  };
  for (const auto& [function, surfacing, what_is_left] : untested) {
    for (const int code : CODES) {
      const Fault first{function, 1, code};
      Calls made = set_up();
      for (unsigned number = 1; number < surfacing; ++number) {
        made = made + tone(number, {.fault = first});
      }
      cases.push_back({.name = case_name(first, "_surfaces"),
                       .settings = al_fault(first),
                       .discs = "2",
                       .out = output_of(2, surfacing) + tone_failure(al_error_text(code)),
                       .status = 2,
                       .calls = made + tone(surfacing, {.pending = code}) +
                                release({.left = what_is_left, .sounding = surfacing - 1})});
      const Fault last{function, 3, code};
      cases.push_back({.name = case_name(last, "_unseen"),
                       .settings = al_fault(last),
                       .discs = "2",
                       .out = output_of(2, 3),
                       .calls = set_up() + tones(1, 2) + tone(3, {.fault = last}) + play_out(3, {.fault = last}) +
                                release({.left = what_is_left})});
    }
  }
}

// A null context: the device's ALC error, or none, becomes the error; the
// device is closed and the library unloaded.
void add_context_faults(std::vector<FaultCase>& cases) {
  cases.push_back(failed_set_up("alcCreateContext_null", {{"NULL_RESULT", "alcCreateContext"}},
                                open_failure("MURVO ERROR: Return value is NULL with no error code"),
                                null_context(up_to_opening(), {.raised = 0, .read = 0})));
  for (const int code : CODES) {
    const Fault fault{"alcCreateContext", 1, code};
    auto settings = alc_fault(fault);
    settings["NULL_RESULT"] = "alcCreateContext";
    cases.push_back(failed_set_up(case_name(fault, "_null"), settings, open_failure(alc_error_text(code), code),
                                  null_context(up_to_opening(), {.raised = code, .read = code})));
  }
  cases.push_back(failed_set_up("alcOpenDevice_null", {{"NULL_RESULT", "alcOpenDevice"}},
                                open_failure("MURVO ERROR: ALC Invalid Device"),
                                library_loaded() + extension_checks() + device_listing() +
                                    Calls{"alcOpenDevice(null) = null"} + library_unloaded()));
}

// An ALC error that alcIsExtensionPresent leaves pending, with what it answers.
struct PresenceFault {
  bool offered;
  int code;
};

// The calls of one extension check whose alcIsExtensionPresent leaves an
// ALC error pending, as the fake logs them.
Calls check_with_error_after_presence(const Extension& extension, const PresenceFault& fault) {
  Calls calls{"alcGetError(null) = 0", "alcIsExtensionPresent(null, \"" + extension.name + "\") = " +
                                           (fault.offered ? "1" : "0") + " ! ALC " + code_text(fault.code)};
  if (fault.offered) {
    calls.push_back(extension.resolver + "(null, \"" + extension.member + "\") = " + extension.value);
    calls.push_back("alcGetError(null) = " + code_text(fault.code));
  }
  return calls;
}

// The rest of a one-disc run after the extension checks.
Calls after_checks(const std::string& specifier, Current current) {
  return device_listing(specifier) + device_opening() + context_creation({.current = current}) +
         listener_placement(current) + tone(1, {.current = current}) + play_out(1, {.current = current}) +
         release({.current = current});
}

// A whole one-disc run that an ALC error does not end, with `calls`.
FaultCase complete_run(const std::string& name, const std::map<std::string, std::string>& settings, Calls calls) {
  return {.name = name, .settings = settings, .discs = "1", .out = output_of(1, 1), .calls = std::move(calls)};
}

// An ALC error during an extension check leaves its member absent, which is
// no failure: the run goes on with the fallback. A check clears what an
// earlier one left pending.
void add_extension_faults(std::vector<FaultCase>& cases) {
  for (const int code : CODES) {
    const Fault enum_fault{"alcGetEnumValue", 1, code};
    cases.push_back(complete_run(case_name(enum_fault), alc_fault(enum_fault),
                                 library_loaded() + extension_check(ENUMERATE_ALL, {.error = code}) +
                                     extension_check(THREAD_LOCAL_CONTEXT) +
                                     after_checks("0x1005", Current::PerThread)));
    const Fault proc_fault{"alcGetProcAddress", 1, code};
    cases.push_back(complete_run(case_name(proc_fault), alc_fault(proc_fault),
                                 library_loaded() + extension_check(ENUMERATE_ALL) +
                                     extension_check(THREAD_LOCAL_CONTEXT, {.error = code}) +
                                     after_checks("0x1013", Current::PerProcess)));
    const Fault first_presence{"alcIsExtensionPresent", 1, code};
    cases.push_back(complete_run(
        case_name(first_presence), alc_fault(first_presence),
        library_loaded() + check_with_error_after_presence(ENUMERATE_ALL, {.offered = true, .code = code}) +
            extension_check(THREAD_LOCAL_CONTEXT) + after_checks("0x1005", Current::PerThread)));
    auto cleared = alc_fault(first_presence);
    cleared["EXTENSIONS"] = "ALC_EXT_thread_local_context,ALC_EXT_disconnect,ALC_SOFT_device_clock";
    cases.push_back(complete_run(
        case_name(first_presence, "_cleared"), cleared,
        library_loaded() + check_with_error_after_presence(ENUMERATE_ALL, {.offered = false, .code = code}) +
            extension_check(THREAD_LOCAL_CONTEXT, {.pending = code}) + after_checks("0x1005", Current::PerThread)));
    const Fault second_presence{"alcIsExtensionPresent", 2, code};
    cases.push_back(complete_run(
        case_name(second_presence), alc_fault(second_presence),
        library_loaded() + extension_check(ENUMERATE_ALL) +
            check_with_error_after_presence(THREAD_LOCAL_CONTEXT, {.offered = true, .code = code}) +
            after_checks("0x1013", Current::PerProcess)));
  }
}

// ALC errors of the calls that the program does not test are never read,
// unless a null context has the device's error read after them.
void add_untested_alc_faults(std::vector<FaultCase>& cases) {
  for (const int code : CODES) {
    const std::string raised = " ! ALC " + code_text(code);
    const auto with_error = [&](Calls calls, std::size_t line) {
      calls.at(line) += raised;
      return calls;
    };
    const Fault opening{"alcOpenDevice", 1, code};
    const Fault major{"alcGetIntegerv", 1, code};
    const Fault minor{"alcGetIntegerv", 2, code};
    const Fault creation{"alcCreateContext", 1, code};
    // An error left on the device is cleared by the first check of its
    // extensions; one left on no device stays there.
    const Calls before = library_loaded() + extension_checks() + device_listing();
    const Calls after = listener_placement() + tone(1) + play_out(1) + release();
    cases.push_back(complete_run(case_name(opening), alc_fault(opening),
                                 before + with_error(device_opening(), 0) + context_creation() + after));
    cases.push_back(complete_run(case_name(major), alc_fault(major),
                                 before + with_error(device_opening(), 1) + context_creation({.pending = code}) + after));
    cases.push_back(complete_run(case_name(minor), alc_fault(minor),
                                 before + with_error(device_opening(), 2) + context_creation({.pending = code}) + after));
    cases.push_back(complete_run(case_name(creation), alc_fault(creation),
                                 before + device_opening() + with_error(context_creation({.pending = code}), 0) +
                                     after));
    auto stale = alc_fault(minor);
    stale["NULL_RESULT"] = "alcCreateContext";
    cases.push_back(failed_set_up(case_name(minor, "_stale"), stale, open_failure(alc_error_text(code), code),
                                  null_context(before + with_error(device_opening(), 2), {.raised = 0, .read = code})));
  }
}

std::vector<FaultCase> fault_cases() {
  std::vector<FaultCase> cases;
  add_listener_faults(cases);
  add_tone_faults(cases);
  add_untested_faults(cases);
  add_context_faults(cases);
  add_extension_faults(cases);
  add_untested_alc_faults(cases);
  return cases;
}

class FaultSweep : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultSweep, ReportsExitsAndReleasesAsOpenAlAnswered) {
  const FaultCase& fault = GetParam();
  const auto run = run_on_fake(fault.discs, {.settings = fault.settings});
  EXPECT_EQ(run.process.exit_status, fault.status) << run.process.err;
  EXPECT_EQ(run.process.out, fault.out);
  const auto messages = split_lines(run.process.err);
  EXPECT_EQ(messages.empty() ? "" : messages.front(), fault.message) << run.process.err;
  for (const std::string& line : messages) {
    EXPECT_EQ(line.rfind("hanoi: ", 0), 0U) << line;
  }
  EXPECT_CALLS(untimed(run.calls), fault.calls);
  EXPECT_TRUE(keeps_the_rules_of_every_end(run.calls));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultSweep, ::testing::ValuesIn(fault_cases()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace hanoi::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const auto& tests = *::testing::UnitTest::GetInstance();
  std::printf("Fault sweep: %d cases tried, %d passed\n", tests.test_to_run_count(),
              tests.successful_test_count());
  return status;
}
