// The audio set-up and its release, run in the real program against the fake
// OpenAL library: which library it loads, what it asks of it, what it lists and
// opens, how it makes its context current, and that it gives everything back
// in order. The failures of tested calls are swept in fault_sweep_test.cpp.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "support/fake_openal.hpp"

namespace hanoi::testing {
namespace {

// The set-up up to the listing, when both extensions are offered.
Calls up_to_listing() { return library_loaded() + extension_checks(); }

TEST(AudioContext, SetsUpAndReleasesInOrderWhenThereIsNothingToPlay) {
  const auto run = run_on_fake("0");
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(1, 0));
  EXPECT_EQ(run.process.err, "");
  EXPECT_CALLS(run.calls, set_up() + release());
}

// The extensions that the program checks for on the device, which the cases
// below leave offered.
#define DEVICE_EXTENSIONS "ALC_EXT_disconnect,ALC_SOFT_device_clock"

struct ExtensionCase {
  const char* name;
  std::map<std::string, std::string> settings;
  Answer enumerate_all;
  Answer thread_local_context;
};

void PrintTo(const ExtensionCase& answers, std::ostream* out) { *out << answers.name; }

class ExtensionAnswer : public ::testing::TestWithParam<ExtensionCase> {};

// The listing falls back to ALC_DEVICE_SPECIFIER (0x1005) and making current
// to alcMakeContextCurrent unless the extension is offered and its member
// resolves; with alcSetThreadContext, alcMakeContextCurrent is never called.
TEST_P(ExtensionAnswer, DecidesTheListingAndHowTheContextIsMadeCurrent) {
  const ExtensionCase& answers = GetParam();
  const Current current =
      answers.thread_local_context == Answer::Resolved ? Current::PerThread : Current::PerProcess;
  const std::string specifier = answers.enumerate_all == Answer::Resolved ? "0x1013" : "0x1005";

  const auto run = run_on_fake("1", {.settings = answers.settings});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, output_of(1, 1));
  EXPECT_CALLS(untimed(run.calls),
               library_loaded() + extension_check(ENUMERATE_ALL, {.answer = answers.enumerate_all}) +
               extension_check(THREAD_LOCAL_CONTEXT, {.answer = answers.thread_local_context}) +
               device_listing(specifier) + device_opening() + context_creation({.current = current}) +
               listener_placement(current) + tone(1, {.current = current}) + play_out(1, {.current = current}) +
               release({.current = current}));
}

INSTANTIATE_TEST_SUITE_P(
    AudioContext, ExtensionAnswer,
    ::testing::Values(ExtensionCase{"BothOffered", {}, Answer::Resolved, Answer::Resolved},
                      ExtensionCase{"NoEnumerateAll",
                                    {{"EXTENSIONS", "ALC_ENUMERATION_EXT,ALC_EXT_thread_local_context," DEVICE_EXTENSIONS}},
                                    Answer::NotOffered,
                                    Answer::Resolved},
                      ExtensionCase{"AllDevicesSpecifierUnresolved",
                                    {{"UNRESOLVED", "ALC_ALL_DEVICES_SPECIFIER"}},
                                    Answer::Unresolved,
                                    Answer::Resolved},
                      ExtensionCase{"NoThreadLocalContext",
                                    {{"EXTENSIONS", "ALC_ENUMERATE_ALL_EXT,ALC_ENUMERATION_EXT," DEVICE_EXTENSIONS}},
                                    Answer::Resolved,
                                    Answer::NotOffered},
                      ExtensionCase{"SetThreadContextUnresolved",
                                    {{"UNRESOLVED", "alcSetThreadContext"}},
                                    Answer::Resolved,
                                    Answer::Unresolved},
                      ExtensionCase{
                          "NeitherOffered", {{"EXTENSIONS", DEVICE_EXTENSIONS}}, Answer::NotOffered, Answer::NotOffered}),
    [](const auto& test) { return std::string(test.param.name); });

struct DeviceListCase {
  const char* name;
  const char* list;    // as FAKE_OPENAL_DEVICES takes it
  const char* logged;  // as the fake logs it
  const char* lines;   // the device lines the program writes
};

void PrintTo(const DeviceListCase& list, std::ostream* out) { *out << list.name; }

class DeviceList : public ::testing::TestWithParam<DeviceListCase> {};

// Whatever the list, the run opens the default device and goes on.
TEST_P(DeviceList, WritesOneLinePerNameAndGoesOn) {
  const DeviceListCase& list = GetParam();
  const auto run = run_on_fake("1", {.settings = {{"DEVICES", list.list}}});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, std::string(list.lines) + "Moving disc size 1/1 from 1 to 3\n");
  EXPECT_CALLS(untimed(run.calls),
               up_to_listing() + device_listing("0x1013", list.logged) + device_opening() + context_creation() +
               listener_placement() + tone(1) + play_out(1) + release());
}

INSTANTIATE_TEST_SUITE_P(
    AudioContext, DeviceList,
    ::testing::Values(
        DeviceListCase{"TwoNames", "A\\0B\\0\\0", R"("A\0B\0\0")", "Found device: A\nFound device: B\n"},
        DeviceListCase{"NullList", "null", "null", ""},
        // OpenAL Soft's list when it has no output at all is a single NUL.
        DeviceListCase{"StartsWithANul", "\\0", R"("\0\0")", ""},
        DeviceListCase{"NulThenName", "\\0B\\0\\0", R"("\0B\0\0")", ""},
        DeviceListCase{"InvalidUtf8", "Caf\\xE9\\0\\xFF\\xFEok\\0\\0", R"("Caf\xE9\0\xFF\xFEok\0\0")",
                       "Found device: Caf\xEF\xBF\xBD\nFound device: \xEF\xBF\xBD\xEF\xBF\xBDok\n"},
        DeviceListCase{"TruncatedSequence", "\\xE2\\x82\\0\\0", R"("\xE2\x82\0\0")",
                       "Found device: \xEF\xBF\xBD\n"}),
    [](const auto& test) { return std::string(test.param.name); });

struct Version {
  int major;
  int minor;
};

std::string version_setting(const Version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor);
}

void PrintTo(const Version& version, std::ostream* out) { *out << version_setting(version); }

std::string version_name(const ::testing::TestParamInfo<Version>& test) {
  return std::to_string(test.param.major) + "_" + std::to_string(test.param.minor);
}

class AcceptedVersion : public ::testing::TestWithParam<Version> {};

TEST_P(AcceptedVersion, CreatesTheContext) {
  const Version version = GetParam();
  const auto run = run_on_fake("0", {.settings = {{"VERSION", version_setting(version)}}});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_CALLS(run.calls, up_to_listing() + device_listing() +
                           device_opening({.major = version.major, .minor = version.minor}) + context_creation() +
                           listener_placement() + release());
}

INSTANTIATE_TEST_SUITE_P(AudioContext, AcceptedVersion, ::testing::Values(Version{1, 1}, Version{1, 2}),
                         version_name);

class RefusedVersion : public ::testing::TestWithParam<Version> {};

// The device lines are out before the version is known.
TEST_P(RefusedVersion, ClosesTheDeviceUnloadsAndExitsWithOne) {
  const Version version = GetParam();
  const auto run = run_on_fake("1", {.settings = {{"VERSION", version_setting(version)}}});
  EXPECT_EQ(run.process.exit_status, 1);
  EXPECT_EQ(run.process.out, output_of(1, 0));
  EXPECT_EQ(run.process.err,
            "hanoi: cannot open audio output: MURVO ERROR: Unsupported Version (the device offers ALC " +
                version_setting(version) + ", 1.1 or a later 1.x is needed)\n");
  EXPECT_CALLS(run.calls, up_to_listing() + device_listing() +
                           device_opening({.major = version.major, .minor = version.minor}) + device_closing() +
                           library_unloaded());
}

INSTANTIATE_TEST_SUITE_P(AudioContext, RefusedVersion,
                         ::testing::Values(Version{1, 0}, Version{2, 0}, Version{0, 0}, Version{2, 1}),
                         version_name);

// A machine without a sound output can still hear the run later, from a file,
// or watch it in silence.
TEST(AudioContext, WithoutAnOutputDeviceSuggestsARenderOrSilence) {
  const auto run = run_on_fake("1", {.settings = {{"NULL_RESULT", "alcOpenDevice"}}});
  EXPECT_EQ(run.process.exit_status, 1);
  EXPECT_EQ(run.process.out, output_of(1, 0));
  const auto messages = split_lines(run.process.err);
  ASSERT_EQ(messages.size(), 2U) << run.process.err;
  EXPECT_EQ(messages[0], "hanoi: cannot open audio output: MURVO ERROR: ALC Invalid Device");
  EXPECT_NE(messages[1].find("--render FILE"), std::string::npos) << messages[1];
  EXPECT_NE(messages[1].find("ALSOFT_DRIVERS=null"), std::string::npos) << messages[1];
}

// The file names of OpenAL, in the order the program tries them.
constexpr std::array<const char*, 6> LIBRARY_NAMES{
    "libopenal.so", "libopenal.dylib", "/System/Library/Frameworks/OpenAL.framework/OpenAL",
    "soft_oal.dll", "OpenAL32.dll",    "libopenal.so.1"};

Calls failed_loads(std::size_t count) {
  Calls calls;
  for (std::size_t i = 0; i < count; ++i) {
    calls.push_back(std::string("dlopen(\"") + LIBRARY_NAMES.at(i) + "\", RTLD_NOW|RTLD_LOCAL) = null");
  }
  return calls;
}

// A file under a library's name that the loader refuses, ahead of the
// system's OpenAL on the search path.
const std::string NOT_A_LIBRARY(128, 'x');

TEST(AudioContext, TriesTheLibraryNamesInOrderAndTakesTheFirstThatLoads) {
  const ScratchFolder folder;
  folder.write("libopenal.so", NOT_A_LIBRARY);
  std::filesystem::copy_file(FAKE_OPENAL_LIBRARY, folder.file("libopenal.so.1"));
  const auto run = run_on_fake("0", {.settings = {}, .library_folder = folder.path()});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_CALLS(run.calls, failed_loads(5) + library_loaded("libopenal.so.1") + extension_checks() +
                           device_listing() + device_opening() + context_creation() + listener_placement() +
                           release({.library = "libopenal.so.1"}));
}

TEST(AudioContext, WhenNoNameLoadsReportsTheLastFailureAndExitsWithOne) {
  const ScratchFolder folder;
  folder.write("libopenal.so", NOT_A_LIBRARY);
  folder.write("libopenal.so.1", NOT_A_LIBRARY);
  const auto run = run_on_fake("1", {.settings = {}, .library_folder = folder.path()});
  EXPECT_EQ(run.process.exit_status, 1);
  EXPECT_EQ(run.process.out, "");
  const std::string reason = "hanoi: cannot open audio output: " + folder.file("libopenal.so.1") + ": ";
  EXPECT_EQ(run.process.err.rfind(reason, 0), 0U) << run.process.err;
  EXPECT_CALLS(run.calls, failed_loads(6));
}

TEST(AudioContext, UnloadsALibraryThatLacksACoreFunctionAndExitsWithOne) {
  const auto run = run_on_fake("1", {.settings = {}, .library_folder = FAKE_OPENAL_LACKING_FOLDER});
  EXPECT_EQ(run.process.exit_status, 1);
  EXPECT_EQ(run.process.out, "");
  EXPECT_EQ(split_lines(run.process.err).at(0), "hanoi: cannot open audio output: " FAKE_OPENAL_LACKING_FOLDER
                                                "/libopenal.so: undefined symbol: alGetBufferiv");
  EXPECT_CALLS(run.calls, library_loaded() + library_unloaded());
}

}  // namespace
}  // namespace hanoi::testing
