// The rules of the calls (support/call_rules.hpp) on the real program against
// the fake OpenAL library, at the default pace and at others that --pace
// gives, with the device's clock and without; and each rule failing on a log
// that breaks it, made from the literal log of a whole run.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "pace.hpp"
#include "support/call_rules.hpp"
#include "support/fake_openal.hpp"
#include "support/fixture.hpp"

namespace hanoi::testing {
namespace {

// Two parameterised suites test the rules from both sides. The first runs the program with a row's
// settings and options, then hands the recorded calls to the combined check together with the pace
// that the row expects. The second starts from a stored log that keeps the rules, lets the row
// damage it in memory, and expects both the row's own rule and the combined check to turn from
// success to failure. Each damage finds its place through find_call, by the text a call begins
// with, so these rows depend on the wording and order of the lines in two_discs.log.
struct RulesCase {
  const char* name;
  std::string discs;
  std::map<std::string, std::string> settings;
  std::vector<std::string> options;
  // The pace the log is judged by. It has to match what `options` makes the program use, since
  // nothing here derives one from the other.
  Pace pace;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name instead of a dump of
// the struct's bytes.
void PrintTo(const RulesCase& rules, std::ostream* out) { *out << rules.name; }

class CallRules : public ::testing::TestWithParam<RulesCase> {};

TEST_P(CallRules, HoldForAWholeRun) {
  const RulesCase& rules = GetParam();
  const auto run = run_on_fake(rules.discs, {.settings = rules.settings, .options = rules.options});
  // Fatal, because the log of a run that failed would say nothing useful about the rules.
  ASSERT_EQ(run.process.exit_status, 0) << run.process.err;
  // One tone for each move of the shortest solution, 2^n - 1: "3" gives (1 << 3) - 1 = 7 and "1"
  // gives 1. The count guards against a log with too few tones passing the rules.
  EXPECT_EQ(tones_in(run.calls, rules.pace).size(), (1U << std::stoul(rules.discs)) - 1);
  EXPECT_TRUE(keeps_the_call_rules(run.calls, rules.pace));
}

// Option and value are separate arguments, so 997 becomes "--pace", "997".
std::vector<std::string> at_pace(std::uint32_t move_ms) { return {"--pace", std::to_string(move_ms)}; }

const std::map<std::string, std::string> WITHOUT_CLOCK{{"EXTENSIONS", EXTENSIONS_WITHOUT_DEVICE_CLOCK}};

// Each pace stands twice in a row, once as the program's option and once as the expected Pace, and
// the two must change together. The names become part of the test names, so they must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    PlayTone, CallRules,
    ::testing::Values(
        RulesCase{"TheDefaultPace", "3", {}, {}, Pace{}},
        RulesCase{"TheDefaultPaceAsTheOptionGivesIt", "2", {}, at_pace(Pace{}.move_ms), Pace{}},
        RulesCase{"AFasterPace", "3", {}, at_pace(Pace{}.faster().move_ms), Pace{}.faster()},
        RulesCase{"AnOddPace", "3", {}, at_pace(997), Pace{997}},
        RulesCase{"TheSlowestPace", "1", {}, at_pace(SLOWEST_MOVE_MS), Pace{SLOWEST_MOVE_MS}},
        RulesCase{"WithoutTheClock", "3", WITHOUT_CLOCK, {}, Pace{}},
        RulesCase{"WithoutTheClockAtTheFastestPace", "3", WITHOUT_CLOCK, at_pace(FASTEST_MOVE_MS),
                  Pace{FASTEST_MOVE_MS}},
        RulesCase{"AContextForTheWholeProcess",
                  "2",
                  {{"EXTENSIONS", "ALC_ENUMERATE_ALL_EXT,ALC_EXT_disconnect,ALC_SOFT_device_clock"}},
                  {},
                  Pace{}},
        RulesCase{"AtThePegs", "3", {}, {"--spatial"}, Pace{}},
        RulesCase{"WithHrtf", "2", {}, {"--hrtf"}, Pace{}}),
    [](const auto& test) { return std::string(test.param.name); });

// The first line of `calls` from `from` on that begins with `start`.
Calls::iterator find_call(Calls& calls, const std::string& start, Calls::iterator from) {
  // A prefix match, so a start that ends in a number needs the character after it:
  // "alBufferData(2," cannot match buffer 20.
  const auto found = std::find_if(from, calls.end(), [&](const std::string& call) { return call.starts_with(start); });
  // A fatal assertion needs a void function, so a miss is recorded and calls.end() is still
  // returned. The rows use the result at once, so every start they give must be in the log.
  EXPECT_NE(found, calls.end()) << "no call " << start;
  return found;
}
Calls::iterator find_call(Calls& calls, const std::string& start) { return find_call(calls, start, calls.begin()); }

// A log broken in one way, and the rule that must see it.
struct Breach {
  const char* name;
  // Changes the log in place. The rule below takes a Pace, so rules without one are wrapped in
  // paceless to fit the same pointer type.
  std::function<void(Calls&)> make;
  ::testing::AssertionResult (*rule)(const Calls&, Pace);
};

void PrintTo(const Breach& breach, std::ostream* out) { *out << breach.name; }

class BrokenCallLog : public ::testing::TestWithParam<Breach> {};

TEST_P(BrokenCallLog, BreaksItsRule) {
  Calls calls = split_lines(read_file(fixture_path("two_discs.log")));
  ASSERT_TRUE(keeps_the_call_rules(calls));
  // Both checks must pass on the untouched log, or the failures expected below would prove nothing
  // about the damage.
  ASSERT_TRUE(GetParam().rule(calls, Pace{}));
  GetParam().make(calls);
  EXPECT_FALSE(GetParam().rule(calls, Pace{}));
  // The combined check must notice as well, which can reveal a rule that works alone but is not
  // part of it.
  EXPECT_FALSE(keeps_the_call_rules(calls));
}

// Steps such as - 1 and + 1 reach a neighbour of the call found: the line before alGenBuffers
// makes the context current, and the line after alBufferData reads the error. Each row does one
// small damage and names the rule that covers it.
INSTANTIATE_TEST_SUITE_P(
    CallRules, BrokenCallLog,
    ::testing::Values(
        Breach{"ABufferNeverDeleted", [](Calls& calls) { calls.erase(find_call(calls, "alDeleteBuffers(1, {2})")); },
               paceless<releases_what_it_makes>},
        Breach{"ABufferDeletedWhileItsSourceHoldsIt",
               [](Calls& calls) {
                 const auto source = find_call(calls, "alDeleteSources(1, {1})");
                 // The search starts at the source's deletion to take the buffer deletion that
                 // follows it. Swapping the two lines puts the buffer first while both deletions
                 // stay in the log, so only their order is wrong.
                 std::iter_swap(source, find_call(calls, "alDeleteBuffers(1, {1})", source));
               },
               paceless<releases_what_it_makes>},
        Breach{"TheDeviceClosedBeforeItsContext",
               [](Calls& calls) {
                 std::iter_swap(find_call(calls, "alcDestroyContext"), find_call(calls, "alcCloseDevice"));
               },
               paceless<releases_what_it_makes>},
        Breach{"AnAlCallWithoutItsContextMadeCurrent",
               [](Calls& calls) { calls.erase(find_call(calls, "alGenBuffers(1, {2})") - 1); },
               paceless<makes_current_before_each_al_call>},
        Breach{"AnUploadWhoseErrorIsNotRead",
               [](Calls& calls) { calls.erase(find_call(calls, "alBufferData(2,") + 1); },
               paceless<reads_errors_where_the_rules_say>},
        Breach{"AnErrorReadAfterAPlay",
               [](Calls& calls) { calls.insert(find_call(calls, "alSourcePlay(1)") + 1, "alGetError() = 0"); },
               paceless<reads_errors_where_the_rules_say>},
        Breach{"AnExtensionAskedForWithoutClearingTheError",
               [](Calls& calls) { calls.erase(find_call(calls, "alcIsExtensionPresent(device1") - 1); },
               paceless<reads_errors_where_the_rules_say>},
        Breach{"AGapAMillisecondLonger",
               [](Calls& calls) {
                 *find_call(calls, GAP_SLEEP) = "sleep(" + std::to_string(GAP_MS + 1) + " ms)";
               },
               keeps_the_pace},
        Breach{"AToneAMillisecondShorter",
               [](Calls& calls) {
                 *find_call(calls, TONE_SLEEP, find_call(calls, "alSourcePlay(2)")) =
                     "sleep(" + std::to_string(TONE_MS - 1) + " ms)";
               },
               keeps_the_pace},
        Breach{"AToneASampleOffItsBeat",
               [](Calls& calls) {
                 // A reference into the log, so that the replacement below changes the call itself
                 // and not a copy.
                 std::string& upload = *find_call(calls, "alBufferData(3,");
                 // The 6 is the length of "data, ", which leaves `size` at the first digit of the
                 // byte count; `end` is the comma after it.
                 const auto size = upload.find("data, ") + 6;
                 const auto end = upload.find(',', size);
                 // Two bytes more count as one sample here, so a size of 1000 would become 1002.
                 // Only the digits are replaced.
                 upload.replace(size, end - size, std::to_string(std::stoll(upload.substr(size, end - size)) + 2));
               },
               puts_the_tones_on_the_grid},
        Breach{"AToneDeletedBeforeItIsMixed",
               [](Calls& calls) {
                 // The reading that showed tone 1 mixed stands where the reading before its upload stood.
                 const auto upload = find_call(calls, "alBufferData(1,");
                 // A reverse iterator made from `upload` starts at the line before it, so this
                 // walks back to the nearest earlier clock reading.
                 auto read = std::find_if(std::make_reverse_iterator(upload), calls.rend(),
                                          [](const std::string& call) { return call.starts_with(CLOCK_READ); });
                 *(find_call(calls, "alDeleteSources(1, {1})") - 2) = *read;
               },
               deletes_each_tone_once_mixed},
        Breach{"TheFirstToneBeforeTheClockMoved",
               [](Calls& calls) {
                 // Without the last look of the start wait, its sleep and its reading,
                 // which come before the first tone's context made current.
                 const auto first_tone = find_call(calls, "alGenSources(1, {1})") - 1;
                 // The end of the range is not erased: the two lines before first_tone go, and the
                 // call that makes the context current stays.
                 calls.erase(first_tone - 2, first_tone);
               },
               paceless<waits_for_the_clock_to_move>}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace hanoi::testing
