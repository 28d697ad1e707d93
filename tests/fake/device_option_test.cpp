// Choosing the output by its name, and listing the names, in the real program
// against the fake OpenAL library: the bytes that reach alcOpenDevice, a name
// that opens nothing, and a listing that opens no device at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_openal.hpp"

namespace hanoi::testing {
namespace {

// The fake's outputs, as FAKE_OPENAL_DEVICES takes them and as it logs them:
// a name with spaces, one that OpenAL Soft made unique, one in UTF-8 and one
// that is no UTF-8, which its device line prints repaired.
constexpr const char* OUTPUTS =
    "Speakers\\0Built-in Audio Analog Stereo\\0Speakers #2\\0Kopfh\\xC3\\xB6rer\\0Bad\\xFF Name\\0\\0";
// The raw literal keeps each backslash as text, so this holds the same escaped names as OUTPUTS,
// plus the quotes that the fake puts around a logged string. A name changed in one must change in
// the other.
constexpr const char* LOGGED_OUTPUTS =
    R"("Speakers\0Built-in Audio Analog Stereo\0Speakers #2\0Kopfh\xC3\xB6rer\0Bad\xFF Name\0\0")";
// Here the escapes are real bytes, unlike in OUTPUTS: the program prints the UTF-8 name as it is,
// while the lone byte FF comes out as EF BF BD, the UTF-8 form of the replacement character
// U+FFFD.
constexpr const char* OUTPUT_LINES =
    "Found device: Speakers\n"
    "Found device: Built-in Audio Analog Stereo\n"
    "Found device: Speakers #2\n"
    "Found device: Kopfh\xC3\xB6rer\n"
    "Found device: Bad\xEF\xBF\xBD Name\n";

// The listing of OUTPUTS, then the device of `logged_name` opened.
Calls listing_then_opening(const std::string& logged_name) {
  // The listing comes first even where a name is given, and 0x1013 is what the program queries
  // while the enumerate-all extension is offered; without it the query is 0x1005, as a listing
  // case below shows.
  return library_loaded() + extension_checks() + device_listing("0x1013", LOGGED_OUTPUTS) +
         device_opening({.device = logged_name});
}

struct NameCase {
  const char* name;
  // One element for each argument, so "--device" and its name are two elements, while
  // "--device=..." and "-d..." carry the name in one.
  std::vector<std::string> option;  // before the disc count
  std::string logged;               // the name that reaches alcOpenDevice, as the fake logs it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase; without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const NameCase& name, std::ostream* out) { *out << name.name; }

class DeviceOption : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceOption, OpensTheOutputOfThatNameByteForByte) {
  const auto run = run_on_fake("1", {.settings = {{"DEVICES", OUTPUTS}}, .options = GetParam().option});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  EXPECT_EQ(run.process.out, std::string(OUTPUT_LINES) + "Moving disc size 1/1 from 1 to 3\n");
  // untimed leaves out what depends on timing, so the rest can be compared exactly: one disc is
  // one move, hence a single tone, then its play-out and the release.
  EXPECT_CALLS(untimed(run.calls),
               listing_then_opening(GetParam().logged) + context_creation() + listener_placement() + tone(1) +
               play_out(1) + release());
}

// The first four cases spell the option in different ways: name apart, after "=", after "-d" and
// joined to "-d". The last two ask with different bytes, EF BF BD and FF, yet both must open the
// name with FF. The lambda's results become test names, so each must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Program, DeviceOption,
    ::testing::Values(NameCase{"Plain", {"--device", "Speakers"}, R"("Speakers")"},
                      NameCase{"WithSpaces", {"--device=Built-in Audio Analog Stereo"},
                               R"("Built-in Audio Analog Stereo")"},
                      NameCase{"MadeUnique", {"-d", "Speakers #2"}, R"("Speakers #2")"},
                      NameCase{"Utf8", {"-dKopfh\xC3\xB6rer"}, R"("Kopfh\xC3\xB6rer")"},
                      // As the device line printed it: the listed bytes are opened.
                      NameCase{"RepairedAsPrinted", {"--device", "Bad\xEF\xBF\xBD Name"}, R"("Bad\xFF Name")"},
                      NameCase{"RawBytes", {"--device", "Bad\xFF Name"}, R"("Bad\xFF Name")"}),
    [](const auto& test) { return std::string(test.param.name); });

struct UnopenedCase {
  const char* name;
  std::map<std::string, std::string> settings;
  // Goes unescaped into the expected alcOpenDevice line, whereas the fake logs bytes such as C3 as
  // \xC3; a name here must therefore be plain ASCII.
  std::string asked;
  // Carries its own quotes, since a null listing is logged as a bare null.
  std::string logged_listing;
  std::string out;
  std::string err;
};

void PrintTo(const UnopenedCase& unopened, std::ostream* out) { *out << unopened.name; }

class UnopenedOutput : public ::testing::TestWithParam<UnopenedCase> {};

// No fall-back to the default device and no move: the library goes again.
TEST_P(UnopenedOutput, EndsTheRunWithItsNameAndTheNamesToChooseFrom) {
  const UnopenedCase& unopened = GetParam();
  // Two discs would make three moves, so a run that went on regardless would show move lines in
  // its output.
  const auto run = run_on_fake("2", {.settings = unopened.settings, .options = {"--device", unopened.asked}});
  EXPECT_EQ(run.process.exit_status, 1);
  EXPECT_EQ(run.process.out, unopened.out);
  EXPECT_EQ(run.process.err, unopened.err);
  // The name is tried even where the listing lacks it, and the null result ends the run. No tone
  // is reached, so the calls are compared as logged, without untimed.
  EXPECT_CALLS(run.calls, library_loaded() + extension_checks() + device_listing("0x1013", unopened.logged_listing) +
                           Calls{"alcOpenDevice(\"" + unopened.asked + "\") = null"} + library_unloaded());
}

// The listing decides the message, not the failed call, which is null in all three cases.
// "Headphonez" is one letter off a listed name and gets the names to choose from; "Headphones",
// refused through NULL_RESULT, gets none; a null listing gets a line saying so in place of the
// names.
INSTANTIATE_TEST_SUITE_P(
    Program, UnopenedOutput,
    ::testing::Values(
        UnopenedCase{"NotListed",
                     {{"DEVICES", "Speakers\\0Headphones\\0\\0"}},
                     "Headphonez",
                     R"("Speakers\0Headphones\0\0")",
                     "Found device: Speakers\nFound device: Headphones\n",
                     "hanoi: cannot open the output \"Headphonez\": OpenAL lists no output of that name\n"
                     "hanoi: the outputs that --device takes:\n"
                     "hanoi:   Speakers\n"
                     "hanoi:   Headphones\n"},
        UnopenedCase{"ListedButRefused",
                     {{"DEVICES", "Speakers\\0Headphones\\0\\0"}, {"NULL_RESULT", "alcOpenDevice"}},
                     "Headphones",
                     R"("Speakers\0Headphones\0\0")",
                     "Found device: Speakers\nFound device: Headphones\n",
                     "hanoi: cannot open the output \"Headphones\": OpenAL lists it, but it did not open\n"},
        UnopenedCase{"NothingListed",
                     {{"DEVICES", "null"}},
                     "Speakers",
                     "null",
                     "",
                     "hanoi: cannot open the output \"Speakers\": OpenAL lists no output of that name\n"
                     "hanoi: OpenAL lists no output at all here\n"}),
    [](const auto& test) { return std::string(test.param.name); });

struct ListingCase {
  const char* name;
  std::map<std::string, std::string> settings;
  Calls calls;  // between the library's load and its unload
  std::string out;
  std::string err;
};

void PrintTo(const ListingCase& listing, std::ostream* out) { *out << listing.name; }

class ListDevicesOption : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListDevicesOption, PrintsTheNamesOpensNoDeviceAndMakesNoMove) {
  // The option stands where other runs pass the disc count, so no count is given at all.
  const auto run = run_on_fake("--list-devices", {.settings = GetParam().settings});
  EXPECT_EQ(run.process.exit_status, 0) << run.process.err;
  // Standard output holds the bare names, without the "Found device: " of a playing run; the note
  // on the default goes to standard error.
  EXPECT_EQ(run.process.out, GetParam().out);
  EXPECT_EQ(run.process.err, GetParam().err);
  EXPECT_CALLS(run.calls, library_loaded() + GetParam().calls + library_unloaded());
  // Checked apart from the expected calls, so a case that wrongly listed an opening among them
  // would still fail.
  EXPECT_TRUE(std::ranges::none_of(run.calls, [](const std::string& call) { return call.starts_with("alcOpen"); }));
}

// The default is the second name, so a program that simply took the first as the default would
// fail.
const std::map<std::string, std::string> TWO_OUTPUTS{{"DEVICES", "Speakers\\0Headphones\\0\\0"},
                                                     {"DEFAULT_DEVICE", "Headphones"}};

// The query's number is first looked up by its name, then used. `name` is the text as logged,
// quotes included.
Calls default_of_all_devices(const std::string& name) {
  return {R"(alcGetEnumValue(null, "ALC_DEFAULT_ALL_DEVICES_SPECIFIER") = 0x1012)",
          "alcGetString(null, 0x1012) = " + name};
}

// Without the enumerate-all extension, both queries change, to 0x1005 and 0x1004, and no enum is
// looked up. A default that is not among the names, such as "OpenAL Soft", is left unmentioned.
// The byte E9 is repaired on both streams, and with a null listing the default is still asked for
// but not reported.
INSTANTIATE_TEST_SUITE_P(
    Program, ListDevicesOption,
    ::testing::Values(
        ListingCase{"DefaultMarked", TWO_OUTPUTS,
                    extension_checks() + device_listing("0x1013", R"("Speakers\0Headphones\0\0")") +
                        default_of_all_devices(R"("Headphones")"),
                    "Speakers\nHeadphones\n", "hanoi: the default output is Headphones\n"},
        ListingCase{"WithoutTheAllDevicesList",
                    {{"DEVICES", "Speakers\\0Headphones\\0\\0"},
                     {"DEFAULT_DEVICE", "Headphones"},
                     {"EXTENSIONS", "ALC_ENUMERATION_EXT,ALC_EXT_thread_local_context"}},
                    extension_check(ENUMERATE_ALL, {.answer = Answer::NotOffered}) +
                        extension_check(THREAD_LOCAL_CONTEXT) +
                        device_listing("0x1005", R"("Speakers\0Headphones\0\0")") +
                        Calls{R"(alcGetString(null, 0x1004) = "Headphones")"},
                    "Speakers\nHeadphones\n", "hanoi: the default output is Headphones\n"},
        ListingCase{"DefaultNotListed",
                    {{"DEVICES", "Speakers\\0Headphones\\0\\0"}, {"DEFAULT_DEVICE", "OpenAL Soft"}},
                    extension_checks() + device_listing("0x1013", R"("Speakers\0Headphones\0\0")") +
                        default_of_all_devices(R"("OpenAL Soft")"),
                    "Speakers\nHeadphones\n", ""},
        ListingCase{"Repaired", {{"DEVICES", "Caf\\xE9\\0\\0"}, {"DEFAULT_DEVICE", "Caf\\xE9"}},
                    extension_checks() + device_listing("0x1013", R"("Caf\xE9\0\0")") +
                        default_of_all_devices(R"("Caf\xE9")"),
                    "Caf\xEF\xBF\xBD\n", "hanoi: the default output is Caf\xEF\xBF\xBD\n"},
        ListingCase{"NothingListed", {{"DEVICES", "null"}},
                    extension_checks() + device_listing("0x1013", "null") +
                        default_of_all_devices(R"("Fake Device")"),
                    "", "hanoi: OpenAL lists no output at all here\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// A plain TEST may share the name of the parameterised fixture, as that suite is registered as
// Program/ListDevicesOption.
TEST(ListDevicesOption, SaysWhyWhereOpenAlCannotBeLoaded) {
  const auto run = run_on_fake("-l", {.settings = {}, .library_folder = FAKE_OPENAL_LACKING_FOLDER});
  EXPECT_EQ(run.process.exit_status, 1);
  EXPECT_EQ(run.process.out, "");
  const auto messages = split_lines(run.process.err);
  // An ASSERT, since the lines below index both messages and must not run on fewer.
  ASSERT_EQ(messages.size(), 2U) << run.process.err;
  EXPECT_TRUE(messages[0].starts_with("hanoi: cannot list the outputs: ")) << messages[0];
  // The message must name the function that the library in this folder lacks.
  EXPECT_NE(messages[0].find("alGetBufferiv"), std::string::npos) << messages[0];
  EXPECT_TRUE(messages[1].starts_with("hanoi: install a complete OpenAL 1.1 library")) << messages[1];
}

}  // namespace
}  // namespace hanoi::testing
