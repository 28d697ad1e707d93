// The Windows build of the program under Wine: with the fake OpenAL library as
// OpenAL32.dll in the program's folder, with one that lacks an entry point,
// with no OpenAL at all, and stopped by the console's Ctrl+C.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_openal.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"

namespace hanoi::testing {
namespace {

namespace fs = std::filesystem;

// The program in a folder of its own, with `openal`, if any, beside it.
std::string install_program(const ScratchFolder& folder, const std::string& openal) {
  fs::copy_file(WINDOWS_PROGRAM, folder.file("hanoi.exe"));
  if (!openal.empty()) {
    fs::copy_file(openal, folder.file("OpenAL32.dll"));
  }
  return folder.file("hanoi.exe");
}

// A path as a Windows program under Wine reaches it, through its drive Z:.
std::string on_drive_z(const std::string& path) { return "Z:" + path; }

ProcessOptions under_wine(std::vector<std::string> arguments) {
  ProcessOptions options;
  options.arguments = std::move(arguments);
  options.environment = {{"WINEPREFIX", WINE_PREFIX}, {"WINEDEBUG", "-all"}};
  options.timeout = std::chrono::minutes(4);
  return options;
}

ProcessResult run_under_wine(const std::string& program, const std::string& discs) {
  return run_process(WINE, under_wine({program, discs}));
}

TEST(Windows, PlaysTwoDiscsThroughOpenAlBesideTheProgram) {
  const ScratchFolder folder;
  const auto result = run_under_wine(install_program(folder, WINDOWS_FAKE_OPENAL), "2");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Found device: Fake Device\n"
            "Moving disc size 1/1 from 1 to 2\n"
            "Moving disc size 2/2 from 1 to 3\n"
            "Moving disc size 1/1 from 2 to 3\n");
}

TEST(Windows, FailsToOpenAudioWithoutOpenAl) {
  const ScratchFolder folder;
  const auto result = run_under_wine(install_program(folder, ""), "2");
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("hanoi: cannot open audio output: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("soft_oal.dll beside hanoi.exe"), std::string::npos) << result.err;
}

// The system's text alone would not say which.
TEST(Windows, NamesTheEntryPointThatTheLibraryLacks) {
  const ScratchFolder folder;
  const auto result = run_under_wine(install_program(folder, WINDOWS_LACKING_OPENAL), "2");
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_NE(result.err.find("hanoi: cannot open audio output: alGetBufferiv: "), std::string::npos) << result.err;
}

// The Windows build loads libsndfile at run time, so a render says clearly
// when it is not there, before any audio or file is touched.
TEST(Windows, RenderSaysThatSndfileDllIsMissing) {
  const ScratchFolder folder;
  const std::string program = install_program(folder, WINDOWS_FAKE_OPENAL);
  const auto result = run_process(WINE, under_wine({program, "--render", on_drive_z(folder.file("run.wav")), "2"}));
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("hanoi: cannot render: libsndfile could not be loaded: "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("sndfile.dll beside hanoi.exe"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(folder.file("run.wav")));
}

// OpenAL Soft's outputs on Windows, as it names them.
constexpr const char* WINDOWS_OUTPUTS = "OpenAL Soft on Speakers (Realtek Audio)\\0OpenAL Soft on Headphones\\0\\0";

// The program on the fake with WINDOWS_OUTPUTS, its calls logged.
FakeRun run_on_windows_outputs(const ScratchFolder& folder, std::vector<std::string> arguments) {
  const std::string program = install_program(folder, WINDOWS_FAKE_OPENAL);
  arguments.insert(arguments.begin(), program);
  auto options = under_wine(std::move(arguments));
  options.environment["FAKE_OPENAL_DEVICES"] = WINDOWS_OUTPUTS;
  options.environment["FAKE_OPENAL_DEFAULT_DEVICE"] = "OpenAL Soft on Speakers (Realtek Audio)";
  options.environment["FAKE_OPENAL_LOG"] = on_drive_z(folder.file("calls.log"));
  FakeRun run{run_process(WINE, options), {}};
  // Standard error stays in text mode, where a line ends in CR LF.
  std::erase(run.process.err, '\r');
  run.calls = split_lines(read_file(folder.file("calls.log")));
  return run;
}

const std::string WINDOWS_OUTPUT_LINES =
    "Found device: OpenAL Soft on Speakers (Realtek Audio)\n"
    "Found device: OpenAL Soft on Headphones\n";

// The command line as mingw-w64's getopt_long reads it: the option after the
// count, and the name with its spaces through Windows' own command line.
TEST(Windows, PlaysOnTheOutputThatItIsGivenByName) {
  const ScratchFolder folder;
  const auto run = run_on_windows_outputs(folder, {"1", "--device", "OpenAL Soft on Headphones"});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, WINDOWS_OUTPUT_LINES + "Moving disc size 1/1 from 1 to 3\n");
  EXPECT_NE(std::ranges::find(run.calls, R"(alcOpenDevice("OpenAL Soft on Headphones") = device1)"), run.calls.end())
      << read_file(folder.file("calls.log"));
}

TEST(Windows, EndsARunOnAnOutputThatDoesNotOpenWithTheNamesToChooseFrom) {
  const ScratchFolder folder;
  const auto run = run_on_windows_outputs(folder, {"-dHeadphones", "1"});
  EXPECT_EQ(run.process.exit_status, 1) << run.process.err;
  EXPECT_EQ(run.process.out, WINDOWS_OUTPUT_LINES);
  EXPECT_EQ(run.process.err,
            "hanoi: cannot open the output \"Headphones\": OpenAL lists no output of that name\n"
            "hanoi: the outputs that --device takes:\n"
            "hanoi:   OpenAL Soft on Speakers (Realtek Audio)\n"
            "hanoi:   OpenAL Soft on Headphones\n");
  const Calls no_fall_back{R"(alcOpenDevice("Headphones") = null)", NOTHING_LEFT};
  EXPECT_CALLS_END_WITH(run.calls, no_fall_back);
}

TEST(Windows, ListsTheOutputsByTheNamesThatDeviceTakes) {
  const ScratchFolder folder;
  const auto run = run_on_windows_outputs(folder, {"--list-devices"});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, "OpenAL Soft on Speakers (Realtek Audio)\nOpenAL Soft on Headphones\n");
  EXPECT_EQ(run.process.err, "hanoi: the default output is OpenAL Soft on Speakers (Realtek Audio)\n");
  EXPECT_TRUE(std::ranges::none_of(run.calls, [](const std::string& call) { return call.starts_with("alcOpen"); }));
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string first_message;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }

class WindowsCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WindowsCommandLine, IsRefusedAsOnLinux) {
  const ScratchFolder folder;
  const auto run = run_on_windows_outputs(folder, GetParam().arguments);
  EXPECT_EQ(run.process.exit_status, 64);
  EXPECT_EQ(run.process.out, "");
  EXPECT_EQ(split_lines(run.process.err).front(), GetParam().first_message) << run.process.err;
  EXPECT_TRUE(run.calls.empty()) << run.calls.front();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsCommandLine,
    ::testing::Values(
        RefusedCase{"UnknownOptionAfterTheCount", {"2", "--rendr", "x.wav"}, "hanoi: unknown option \"--rendr\""},
        RefusedCase{"NegativeCount", {"-3"}, "hanoi: invalid disc count \"-3\": expected a whole number from 0 to 4294967295"},
        RefusedCase{"OptionAfterDoubleDash", {"--", "-d"}, "hanoi: invalid disc count \"-d\": expected a whole number from 0 to 4294967295"},
        RefusedCase{"FlagGivenAValue", {"--help=x"}, "hanoi: --help takes no value (\"--help=x\")"},
        RefusedCase{"DeviceMissing", {"2", "-d"},
                    "hanoi: --device needs the name of an output (hanoi --list-devices lists them)"}),
    [](const auto& test) { return std::string(test.param.name); });

struct CtrlCCase {
  const char* name;
  int events;                                   // Ctrl+C events, 5 ms apart
  std::map<std::string, std::string> settings;  // of the fake
};

void PrintTo(const CtrlCCase& stop, std::ostream* out) { *out << stop.name; }

class WindowsCtrlC : public ::testing::TestWithParam<CtrlCCase> {};

// Ctrl+C after the first move: the tone playing and then the output are
// released in order, and the exit code is the one Windows gives for Ctrl+C.
// More of them while the release is under way, slowly but within the stop's
// answer time, change nothing.
TEST_P(WindowsCtrlC, ReleasesInOrderAndEndsAsWindowsProgramsDo) {
  if (std::string(SCRIPT).empty()) {
    HANOI_LEAVE_OUT_MISSING("the Windows Ctrl+C test", "script(1) is not installed, and Wine gives no console without a terminal");
  }
  // The program on the fake, under a sender of console events on a terminal
  // of script(1)'s.
  const ScratchFolder folder;
  const std::string program = install_program(folder, WINDOWS_FAKE_OPENAL);
  fs::copy_file(WINDOWS_CONSOLE_EVENT, folder.file("console_event.exe"));
  const std::string command = std::string(WINE) + " '" + folder.file("console_event.exe") + "' 2," +
                              std::to_string(GetParam().events) + " '" + on_drive_z(folder.file("report.txt")) +
                              "' '" + program + "' 2";
  auto options = under_wine({"-qec", command, "/dev/null"});
  options.environment["FAKE_OPENAL_LOG"] = on_drive_z(folder.file("calls.log"));
  for (const auto& [name, value] : GetParam().settings) {
    options.environment["FAKE_OPENAL_" + name] = value;
  }
  const auto result = run_process(SCRIPT, options);
  ASSERT_EQ(result.exit_status, 0) << result.out << result.err;

  // It ends as a Windows program ended by Ctrl+C, once its output is released.
  EXPECT_EQ(read_file(folder.file("report.txt")),
            "Found device: Fake Device\n"
            "Moving disc size 1/1 from 1 to 2\n"
            "exit 0xC000013A\n");
  const Calls calls = split_lines(read_file(folder.file("calls.log")));
  const Calls released{"alcSetThreadContext(context1) = 1", "alDeleteSources(1, {1})",
                       "alcSetThreadContext(context1) = 1", "alDeleteBuffers(1, {1})",
                       "alcSetThreadContext(null) = 1",     "alcDestroyContext(context1)",
                       "alcCloseDevice(device1) = 1",       NOTHING_LEFT};
  EXPECT_CALLS_END_WITH(calls, released);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsCtrlC,
    ::testing::Values(CtrlCCase{"Once", 1, {}}, CtrlCCase{"ThriceDuringASlowRelease", 3, {{"SLOW", "alcCloseDevice:20"}}}),
    [](const auto& test) { return std::string(test.param.name); });

// The program with --show on a console, which Wine gives it on a terminal
// (script(1) makes one) and which passes its VT sequences on: the frames are
// drawn on the alternate screen and the console is given back, and q, typed
// on the terminal, ends the run as Ctrl+C does. `keys` go to the terminal a
// second after the start, where Wine's console reads them as key events.
ProcessResult show_on_a_console(const ScratchFolder& folder, const std::string& discs, const std::string& keys) {
  const std::string program = install_program(folder, WINDOWS_FAKE_OPENAL);
  const std::string command = std::string(WINE) + " '" + program + "' --show " + discs;
  auto options = under_wine({"-c", "{ sleep 1; printf '" + keys + "'; } | \"$0\" -qec \"$1\" /dev/null", SCRIPT,
                             command});
  return run_process("/bin/sh", options);
}

TEST(Windows, ShowDrawsTheRunOnTheConsoleAndGivesItBack) {
  if (std::string(SCRIPT).empty()) {
    HANOI_LEAVE_OUT_MISSING("the Windows --show tests", "script(1) is not installed, and Wine gives no console without a terminal");
  }
  const ScratchFolder folder;
  const auto result = show_on_a_console(folder, "2", "");
  EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
  const std::size_t entered = result.out.find("\x1b[?1049h");
  ASSERT_NE(entered, std::string::npos) << result.out;
  EXPECT_NE(result.out.find("move 0 of 3", entered), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\x1b[?1049l", entered), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Moving disc size 1/1 from 1 to 2\r\n"), std::string::npos) << result.out;
}

// q is the user's choice, not Ctrl+C: status 0, and the console given back.
TEST(Windows, ShowEndsOnQWithStatusZero) {
  if (std::string(SCRIPT).empty()) {
    HANOI_LEAVE_OUT_MISSING("the Windows --show tests", "script(1) is not installed, and Wine gives no console without a terminal");
  }
  const ScratchFolder folder;
  const auto result = show_on_a_console(folder, "5", "q");
  EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
  EXPECT_TRUE(result.out.contains("\x1b[?1049l")) << result.out;
}

}  // namespace
}  // namespace hanoi::testing
