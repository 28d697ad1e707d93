// The real program on the real OpenAL Soft, through its silent null backend:
// the command line, the exit statuses and what goes to each stream.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_openal.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi::testing {
namespace {

using namespace std::chrono_literals;

// The environment makes OpenAL Soft take its silent null backend. Tests that need more, such as
// another standard output or a time limit, change the returned options before they hand them to
// run_process.
ProcessOptions silent_run(std::vector<std::string> arguments) {
  ProcessOptions options;
  options.arguments = std::move(arguments);
  options.environment = NULL_BACKEND;
  return options;
}

ProcessResult run_silently(std::vector<std::string> arguments) {
  return run_process(HANOI_PROGRAM, silent_run(std::move(arguments)));
}

// The reason also picks the check: a case whose reason equals UNKNOWN_OPTION is held to the whole
// first line, the others to the start of the line and the text after the closing quote.
struct RejectedCase {
  const char* name;
  std::string argument;
  // What the first line of the message says after the quoted argument.
  std::string reason;
};

// Starts with the colon because it is looked for right behind the closing quote. The upper bound
// is 2^32 - 1, the largest 32-bit unsigned number.
const std::string NOT_A_COUNT = ": expected a whole number from 0 to 4294967295";
// Without a line break at its end, since split_lines takes the lines apart; a test that compares
// the whole of standard error adds the break itself.
const std::string USAGE_LINE = "hanoi: usage: hanoi [OPTION]... [DISCS] (hanoi --help says more)";
const std::string UNKNOWN_OPTION = "unknown option";

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// RejectedCase. It shows a failing case by its name.
void PrintTo(const RejectedCase& rejected, std::ostream* out) { *out << rejected.name; }

class RejectedArgument : public ::testing::TestWithParam<RejectedCase> {};

// Had the audio set-up begun, its device line would be on standard output.
TEST_P(RejectedArgument, ExitsWithUsageBeforeAnyAudioWork) {
  // The second argument shows that a further one does not rescue or change the rejection of the
  // first.
  const auto result = run_silently({GetParam().argument, "ignored"});
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_EQ(result.out, "");
  const auto messages = split_lines(result.err);
  // An ASSERT, as both messages are indexed below and a shorter vector would be read past its end.
  ASSERT_EQ(messages.size(), 2U) << result.err;
  if (GetParam().reason == UNKNOWN_OPTION) {
    EXPECT_EQ(messages[0], "hanoi: unknown option \"" + GetParam().argument + "\"");
  } else {
    // With 0 as the start, rfind tries position 0 alone, so the result is 0 just when the line
    // begins with this text.
    EXPECT_EQ(messages[0].rfind("hanoi: invalid disc count \"", 0), 0U) << messages[0];
    // The argument itself is left out of the check, so a case whose bytes are shown in escaped
    // form needs no second spelling here.
    EXPECT_NE(messages[0].find("\"" + GetParam().reason), std::string::npos) << messages[0];
  }
  EXPECT_EQ(messages[1], USAGE_LINE);
}

// TooLarge is 2^32, one above the highest count. FullwidthDigit is U+FF13 in UTF-8, a digit to a
// reader but not an ASCII one. Negative expects the message about the count, while -x, a dash
// before a letter, counts as an option. The names become parts of test names, so they must differ
// and hold letters and digits alone.
INSTANTIATE_TEST_SUITE_P(Program, RejectedArgument,
                         ::testing::Values(RejectedCase{"Empty", "", NOT_A_COUNT},
                                           RejectedCase{"LeadingSpace", " 3", NOT_A_COUNT},
                                           RejectedCase{"Negative", "-1", NOT_A_COUNT},
                                           RejectedCase{"SecondSign", "++3", NOT_A_COUNT},
                                           RejectedCase{"Letter", "3x", NOT_A_COUNT},
                                           RejectedCase{"TooLarge", "4294967296", NOT_A_COUNT},
                                           RejectedCase{"FullwidthDigit", "\xEF\xBC\x93", NOT_A_COUNT},
                                           RejectedCase{"UnknownOption", "--helpme", UNKNOWN_OPTION},
                                           RejectedCase{"ShortOptionOtherThanHelp", "-x", UNKNOWN_OPTION}),
                         [](const auto& test) { return std::string(test.param.name); });

// The argument is the sequence that sets a terminal's title: ESC, ]0;x and BEL. Each of the two
// control bytes must come out as a backslash, an x and two lowercase hex digits, and the raw ESC
// must be nowhere in the message, not even outside the quotes.
TEST(Program, NamesTheRejectedArgumentWithoutPassingControlBytesThrough) {
  const auto result = run_silently({"\x1B]0;x\x07"});
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_NE(result.err.find("\"\\x1b]0;x\\x07\""), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\x1B'), std::string::npos);
}

TEST(Program, QuotesTheRejectedArgumentsDoubleQuotesAndBackslashesAsBytes) {
  const auto result = run_silently({"a\"b\\"});
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_NE(result.err.find("\"a\\x22b\\x5c\""), std::string::npos) << result.err;
}

// The arguments must hold at least one entry, because run_with_arguments_on_fake splits off the
// last.
struct HelpCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const HelpCase& help, std::ostream* out) { *out << help.name; }

// The arguments on the fake, the last one where the disc count goes.
FakeRun run_with_arguments_on_fake(const std::vector<std::string>& arguments, FakeOptions options = {}) {
  // Replaces whatever options.options held. For {"3", "--help"} the options become {"3"} and
  // --help goes where the count would, so the program gets the arguments in the order written.
  options.options.assign(arguments.begin(), arguments.end() - 1);
  return run_on_fake(arguments.back(), options);
}

class HelpOption : public ::testing::TestWithParam<HelpCase> {};

// The fake's log holds the dlopen of any library the program loads: it stays empty.
TEST_P(HelpOption, PrintsTheUsageAndTheExitStatusesWithoutAudio) {
  const auto run = run_with_arguments_on_fake(GetParam().arguments);
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_EQ(run.process.err, "");
  EXPECT_EQ(run.process.out.rfind("usage: hanoi [OPTION]... [DISCS]\n", 0), 0U) << run.process.out;
  // The line break and the spaces tie each status to the start of its own line: "\n  1 " is not
  // satisfied by the line of 128+N.
  for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  64 ", "\n  128+N "}) {
    EXPECT_NE(run.process.out.find(status), std::string::npos) << status;
  }
  for (const char* option : {"--device NAME", "--list-devices", "--render FILE", "--quiet", "--verbose", "--help", "--version"}) {
    EXPECT_NE(run.process.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(run.process.out.find("or the output device was lost"), std::string::npos);
  for (const std::string& line : split_lines(run.process.out)) {
    EXPECT_LE(line.size(), 80U) << line;
  }
  // GoogleTest evaluates the streamed message just when the check fails, so front() is not called
  // on an empty log.
  EXPECT_TRUE(run.calls.empty()) << run.calls.front();
}

// BesideOtherOptions holds x, which is no disc count, ahead of -h: help is printed all the same,
// in place of a rejection.
INSTANTIATE_TEST_SUITE_P(Program, HelpOption,
                         ::testing::Values(HelpCase{"Long", {"--help"}}, HelpCase{"Short", {"-h"}},
                                           HelpCase{"AfterTheCount", {"3", "--help"}},
                                           HelpCase{"BesideOtherOptions", {"-d", "Speakers", "x", "-h"}}),
                         [](const auto& test) { return std::string(test.param.name); });

// PROJECT_VERSION must be a string literal, as it is joined to its neighbours when compiled.
TEST(Program, VersionOptionPrintsTheVersionBeingBuiltWithoutAudio) {
  const auto run = run_on_fake("--version");
  EXPECT_EQ(run.process.exit_status, 0);
  EXPECT_EQ(run.process.out, "hanoi " PROJECT_VERSION "\n");
  EXPECT_TRUE(run.calls.empty()) << run.calls.front();
}

// On Linux each write to /dev/full fails for want of space. Help that was lost must not end in
// status 0.
TEST(Program, HelpThatCannotBeWrittenFails) {
  auto options = silent_run({"--help"});
  options.stdout_path = "/dev/full";
  const auto result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("hanoi: cannot write to standard output"), std::string::npos) << result.err;
}

// Just the leading 1 counts. -3 is no option, as a digit follows its dash, and -- ends the
// options, so the --help behind it is one more ignored argument and prints no usage.
TEST(Program, IgnoresFurtherArgumentsThatAreNoOptionsWhateverTheirBytes) {
  const auto result = run_silently({"1", "\xFF\xFE", "", "-3", "--", "--help"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\nMoving disc size 1/1 from 1 to 3\n");
}

// As a user puts it: the option after the count, once read as a further
// argument and ignored.
TEST(Program, RefusesAnUnknownOptionAfterTheCountBeforeAnyAudioWork) {
  const auto run = run_with_arguments_on_fake({"3", "--rendr", "x.wav"});
  EXPECT_EQ(run.process.exit_status, 64);
  EXPECT_EQ(run.process.out, "");
  EXPECT_EQ(run.process.err, "hanoi: unknown option \"--rendr\"\n" + USAGE_LINE + "\n");
  EXPECT_TRUE(run.calls.empty()) << run.calls.front();
}

TEST(Program, RendersWhenTheRenderComesAfterTheCount) {
  const ScratchFolder folder;
  const auto result = run_silently({"2", "--render", folder.file("run.wav")});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // Three moves for two discs, and one line besides them, which a quiet run leaves out.
  EXPECT_EQ(split_lines(result.out).size(), 4U) << result.out;
  EXPECT_TRUE(std::filesystem::exists(folder.file("run.wav")));
}

TEST(Program, PlaysOnTheOutputThatItIsGivenByName) {
  const auto result = run_silently({"--device=No Output", "1"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\nMoving disc size 1/1 from 1 to 3\n");
}

// The default is said apart, so that every line of standard output is a name
// that --device takes.
TEST(Program, ListsTheOutputsByTheirNamesAlone) {
  const auto result = run_silently({"--list-devices"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "No Output\n");
  EXPECT_EQ(result.err, "hanoi: the default output is No Output\n");
}

// The count is given as +02, so one plus sign and a leading zero are accepted; ++3 is among the
// rejected cases.
TEST(Program, TwoDiscsPrintTheDeviceThenThreeMoves) {
  const auto result = run_silently({"+02"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Found device: No Output\n"
            "Moving disc size 1/1 from 1 to 2\n"
            "Moving disc size 2/2 from 1 to 3\n"
            "Moving disc size 1/1 from 2 to 3\n");
}

// For a script or a pipe: the moves, and nothing of the set-up, played or
// rendered.
TEST(Program, QuietRunPrintsTheMovesAlone) {
  const ScratchFolder folder;
  const std::string moves =
      "Moving disc size 1/1 from 1 to 2\n"
      "Moving disc size 2/2 from 1 to 3\n"
      "Moving disc size 1/1 from 2 to 3\n";
  // One run plays and one renders, with the short option before the count and the long one after
  // it. The last argument, 2 or the file's path, tells them apart in a failure.
  for (const auto& arguments : {std::vector<std::string>{"-q", "2"},
                                std::vector<std::string>{"2", "--quiet", "--render", folder.file("run.wav")}}) {
    const auto result = run_silently(arguments);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, moves) << arguments.back();
    EXPECT_EQ(result.err, "") << arguments.back();
  }
  EXPECT_TRUE(std::filesystem::exists(folder.file("run.wav")));
}

// 2^0 - 1 is no moves, yet the output is still opened, as its line shows.
TEST(Program, NoDiscsMakeNoMoveAndSucceed) {
  const auto result = run_silently({"0"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\n");
}

// OpenAL Soft plays the 255 tones at once: the sleeps between them end at once.
TEST(Program, DefaultsToEightDiscs) {
  auto options = silent_run({});
  preload_tracer(options);
  const auto result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  const auto lines = split_lines(result.out);
  // The device's line and 2^8 - 1 = 255 moves. With the device at index 0, index n holds move n.
  ASSERT_EQ(lines.size(), 256U);
  EXPECT_EQ(lines[0], "Found device: No Output");
  EXPECT_EQ(lines[1], "Moving disc size 1/1 from 1 to 2");
  // Move 128 is 2^7, the middle of the run and the one move of the largest disc.
  EXPECT_EQ(lines[128], "Moving disc size 8/8 from 1 to 3");
  EXPECT_EQ(lines[255], "Moving disc size 1/1 from 2 to 3");
}

TEST(Program, FailsWhenStandardOutputCannotBeWritten) {
  auto options = silent_run({"3"});
  options.stdout_path = "/dev/full";
  const auto result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("hanoi: cannot write to standard output: No space left on device"),
            std::string::npos)
      << result.err;
}

// The run of 2^32 - 1 discs cannot be waited for, so four lines are read instead of a whole
// result. Set-up that took a step for each disc would delay them. The count is odd, so disc 1 goes
// to peg 3 first.
TEST(Program, HugeTowerPrintsItsFirstMovesAtOnce) {
  auto options = silent_run({"4294967295"});
  options.timeout = 20s;
  const auto first = read_first_lines(HANOI_PROGRAM, options, 4);
  ASSERT_TRUE(first) << "no first moves within the hang guard";
  EXPECT_EQ(first->lines, (std::vector<std::string>{"Found device: No Output",
                                                    "Moving disc size 1/1 from 1 to 3",
                                                    "Moving disc size 2/2 from 1 to 2",
                                                    "Moving disc size 1/1 from 3 to 2"}));
}

// The moves leave out the device's line, which the test puts ahead of them.
struct StretchCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> moves;
};

void PrintTo(const StretchCase& stretch, std::ostream* out) { *out << stretch.name; }

class Stretch : public ::testing::TestWithParam<StretchCase> {};

// The moves from --from to --to, the discs as they stand after those before,
// worked out at once however far into the run: the lines are those of the
// solution by its bitwise rule.
TEST_P(Stretch, PrintsTheMovesFromTheFirstToTheLast) {
  auto options = silent_run(GetParam().arguments);
  preload_tracer(options);
  // Stepping through the 2^64 - 3 moves before the last case's start could not end within this
  // limit.
  options.timeout = 20s;
  const auto result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::vector<std::string> expected{"Found device: No Output"};
  expected.insert(expected.end(), GetParam().moves.begin(), GetParam().moves.end());
  EXPECT_EQ(split_lines(result.out), expected);
}

// The disc is one more than the number of zero bits at the end of the move's number: 4 is 100 in
// binary, so move 4 takes disc 3, and 4000000000 is 2^11 times the odd 1953125, so it takes disc
// 12. The last case starts at 2^64 - 2 and ends one move later, at the largest 64-bit number,
// though 70 discs need 2^70 - 1 moves. Cases without --from start at move 1, and those without
// --to go on to the last move.
INSTANTIATE_TEST_SUITE_P(
    Program, Stretch,
    ::testing::Values(
        StretchCase{"TheLastMove", {"--from", "7", "3"}, {"Moving disc size 1/1 from 1 to 3"}},
        StretchCase{"TheFirstMove", {"--to", "1", "4"}, {"Moving disc size 1/1 from 1 to 2"}},
        StretchCase{"TheMiddleOfThreeDiscs",
                    {"3", "--from=4", "--to=6"},
                    {"Moving disc size 3/3 from 1 to 3", "Moving disc size 1/1 from 2 to 1",
                     "Moving disc size 2/2 from 2 to 3"}},
        StretchCase{"FourBillionMovesIn",
                    {"--from", "4000000000", "--to", "4000000002", "32"},
                    {"Moving disc size 12/12 from 2 to 1", "Moving disc size 1/1 from 3 to 1",
                     "Moving disc size 2/2 from 3 to 2"}},
        StretchCase{"TheLastMovesThatACounterHolds",
                    {"--from", "18446744073709551614", "70"},
                    {"Moving disc size 2/2 from 1 to 3", "Moving disc size 1/1 from 2 to 3"}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace hanoi::testing
