// What the libraries under the program write on standard error of their own
// accord, held back unless --verbose asks for it: the real program on the
// real OpenAL Soft's ALSA backend, given an ALSA configuration without a
// single output, so that the run fails to open as on a machine without a
// sound card, and alsa-lib and OpenAL Soft both say so in their words.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi::testing {
namespace {

const std::string ALSA_LINE = "ALSA lib ";
const std::string OPENAL_LINE = "AL lib: ";

// What the program itself says when no output opens, and nothing else.
const std::vector<std::string> PROGRAMS_OWN_LINES{
    "hanoi: cannot open audio output: MURVO ERROR: ALC Invalid Device",
    "hanoi: no sound output device could be opened; to run without one, write the sound to a file with --render "
    "FILE, or set ALSOFT_DRIVERS=null for silence (see \"Running without a sound card\" in hanoi(1))"};

struct ChatterCase {
  const char* name;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;  // beside the ALSA backend's
  bool alsa_lines;                                 // alsa-lib's errors, written by its own handler
  bool openal_lines;                               // OpenAL Soft's log
  bool device_lines;
};

void PrintTo(const ChatterCase& chatter, std::ostream* out) { *out << chatter.name; }

class LibraryChatter : public ::testing::TestWithParam<ChatterCase> {};

TEST_P(LibraryChatter, ComesOnlyWhereAskedForAndNeverHidesTheProgramsOwnLines) {
  // OpenAL Soft loads alsa-lib by this name; without it there is no chatter
  // to hold back.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) {
    HANOI_LEAVE_OUT_MISSING("the library chatter tests", "alsa-lib (libasound.so.2) is not installed");
  }
  dlclose(alsa);
  const ScratchFolder folder;
  folder.write("no-outputs.conf", "");
  ProcessOptions options;
  options.arguments = GetParam().arguments;
  options.environment = {{"ALSOFT_DRIVERS", "alsa"},
                         {"ALSOFT_CONF", "/dev/null"},
                         {"ALSA_CONFIG_PATH", folder.file("no-outputs.conf")}};
  options.environment.insert(GetParam().environment.begin(), GetParam().environment.end());
  options.unset_environment = {"ALSOFT_LOGLEVEL"};
  // alsa-lib keeps the configuration it read until the process ends, and
  // it is unloaded before then: under the sanitizers, LeakSanitizer would
  // report that as lost, and the libraries' memory is not what this test is
  // about (every other run under them checks the program's own).
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  options.environment["ASAN_OPTIONS"] = std::string(asan_options != nullptr ? asan_options : "") + ":detect_leaks=0";
  const auto result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.out.starts_with("Found device: "), GetParam().device_lines) << result.out;
  std::vector<std::string> own;
  bool alsa_lines = false;
  bool openal_lines = false;
  for (const std::string& line : split_lines(result.err)) {
    if (line.starts_with("hanoi: ")) {
      own.push_back(line);
    } else {
      alsa_lines = alsa_lines || line.starts_with(ALSA_LINE);
      openal_lines = openal_lines || line.starts_with(OPENAL_LINE);
      EXPECT_TRUE(line.starts_with(ALSA_LINE) || line.starts_with(OPENAL_LINE)) << line;
    }
  }
  EXPECT_EQ(own, PROGRAMS_OWN_LINES) << result.err;
  EXPECT_EQ(alsa_lines, GetParam().alsa_lines) << result.err;
  EXPECT_EQ(openal_lines, GetParam().openal_lines) << result.err;
  if (!GetParam().alsa_lines && !GetParam().openal_lines) {
    EXPECT_TRUE(result.err.starts_with(PROGRAMS_OWN_LINES.front())) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Program, LibraryChatter,
    ::testing::Values(ChatterCase{"HeldBackByDefault", {"2"}, {}, false, false, true},
                      ChatterCase{"HeldBackFromAQuietRun", {"-q", "2"}, {}, false, false, false},
                      ChatterCase{"LetThroughWhenVerbose", {"2", "--verbose"}, {}, true, true, true},
                      ChatterCase{"LetThroughWhenVerboseAndQuiet", {"-qv", "2"}, {}, true, true, false},
                      ChatterCase{"OpenAlLogsAtTheUsersOwnLevel", {"2"}, {{"ALSOFT_LOGLEVEL", "1"}}, false, true, true},
                      ChatterCase{"UsersOwnLevelKeptWhenVerbose",
                                  {"-v", "2"},
                                  {{"ALSOFT_LOGLEVEL", "0"}},
                                  true,
                                  false,
                                  true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace hanoi::testing
