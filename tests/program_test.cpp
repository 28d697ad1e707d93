// The real program on the real OpenAL Soft, through its silent null backend:
// the command line, the exit statuses and what goes to each stream.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace hanoi::testing {
namespace {

using namespace std::chrono_literals;

ProcessOptions silent_run(std::vector<std::string> arguments) {
  ProcessOptions options;
  options.arguments = std::move(arguments);
  options.environment = {{"ALSOFT_DRIVERS", "null"}, {"ALSOFT_CONF", "/dev/null"}};
  return options;
}

ProcessResult run_silently(std::vector<std::string> arguments) {
  return run_process(HANOI_PROGRAM, silent_run(std::move(arguments)));
}

class RejectedArgument : public ::testing::TestWithParam<std::string> {};

// Had the audio set-up begun, its device line would be on standard output.
TEST_P(RejectedArgument, ExitsWithUsageBeforeAnyAudioWork) {
  const auto result = run_silently({GetParam(), "ignored"});
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("hanoi: invalid disc count"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("0 to 4294967295"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("usage: hanoi [DISCS]\n"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Program, RejectedArgument,
                         ::testing::Values("", " 3", "-1", "++3", "3x", "4294967296", "\xEF\xBC\x93"));

TEST(Program, NamesTheRejectedArgumentWithoutPassingControlBytesThrough) {
  const auto result = run_silently({"\x1B]0;x\x07"});
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_NE(result.err.find("\"\\x1b]0;x\\x07\""), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\x1B'), std::string::npos);
}

TEST(Program, IgnoresArgumentsAfterTheFirstWhateverTheirBytes) {
  const auto result = run_silently({"1", "\xFF\xFE", "--help", ""});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\nMoving disc size 1/1 from 1 to 3\n");
}

TEST(Program, TwoDiscsPrintTheDeviceThenThreeMoves) {
  const auto result = run_silently({"+02"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Found device: No Output\n"
            "Moving disc size 1/1 from 1 to 2\n"
            "Moving disc size 2/2 from 1 to 3\n"
            "Moving disc size 1/1 from 2 to 3\n");
}

TEST(Program, NoDiscsMakeNoMoveAndSucceed) {
  const auto result = run_silently({"0"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\n");
}

TEST(Program, DefaultsToEightDiscs) {
  auto options = silent_run({});
  options.timeout = 180s;
  const auto result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  const auto lines = split_lines(result.out);
  ASSERT_EQ(lines.size(), 256U);
  EXPECT_EQ(lines[0], "Found device: No Output");
  EXPECT_EQ(lines[1], "Moving disc size 1/1 from 1 to 2");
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

}  // namespace
}  // namespace hanoi::testing
