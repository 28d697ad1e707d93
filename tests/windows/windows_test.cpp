// The Windows build of the program under Wine: with the fake OpenAL library as
// OpenAL32.dll in the program's folder, with one that lacks an entry point,
// with no OpenAL at all, and stopped by the console's Ctrl+C.

#include <gtest/gtest.h>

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

struct CtrlCCase {
  const char* name;
  int events;                                   // Ctrl+C events, 100 ms apart
  std::map<std::string, std::string> settings;  // of the fake
};

void PrintTo(const CtrlCCase& stop, std::ostream* out) { *out << stop.name; }

class WindowsCtrlC : public ::testing::TestWithParam<CtrlCCase> {};

// Ctrl+C after the first move: the tone playing and then the output are
// released in order, and the exit code is the one Windows gives for Ctrl+C.
// More of them while the release is under way change nothing.
TEST_P(WindowsCtrlC, ReleasesInOrderAndEndsAsWindowsProgramsDo) {
  if (std::string(SCRIPT).empty()) {
    HANOI_LEAVE_OUT("the Windows Ctrl+C test", "script(1) is not installed, and Wine gives no console without a terminal");
  }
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
    ::testing::Values(CtrlCCase{"Once", 1, {}}, CtrlCCase{"ThriceDuringASlowRelease", 3, {{"SLOW", "alcCloseDevice:500"}}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace hanoi::testing
