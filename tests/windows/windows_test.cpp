// The Windows build of the program under Wine: with the fake OpenAL library as
// OpenAL32.dll in the program's folder, and with no OpenAL at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fake_openal.hpp"
#include "support/process.hpp"

namespace hanoi::testing {
namespace {

namespace fs = std::filesystem;

// The program, and the given files beside it, in a folder of their own.
std::string install_program(const ScratchFolder& folder, bool with_openal) {
  fs::copy_file(WINDOWS_PROGRAM, folder.file("hanoi.exe"));
  if (with_openal) {
    fs::copy_file(WINDOWS_FAKE_OPENAL, folder.file("OpenAL32.dll"));
  }
  return folder.file("hanoi.exe");
}

ProcessResult run_under_wine(const std::string& program, const std::string& discs) {
  ProcessOptions options;
  options.arguments = {program, discs};
  options.environment = {{"WINEPREFIX", WINE_PREFIX}, {"WINEDEBUG", "-all"}};
  options.timeout = std::chrono::minutes(4);
  return run_process(WINE, options);
}

TEST(Windows, PlaysTwoDiscsThroughOpenAlBesideTheProgram) {
  const ScratchFolder folder;
  const auto result = run_under_wine(install_program(folder, true), "2");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Found device: Fake Device\n"
            "Moving disc size 1/1 from 1 to 2\n"
            "Moving disc size 2/2 from 1 to 3\n"
            "Moving disc size 1/1 from 2 to 3\n");
}

TEST(Windows, FailsToOpenAudioWithoutOpenAl) {
  const ScratchFolder folder;
  const auto result = run_under_wine(install_program(folder, false), "2");
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("hanoi: cannot open audio output: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("soft_oal.dll beside hanoi.exe"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace hanoi::testing
