/*
 * Checks how a command line becomes a Request, a variant of the things that the program can be
 * asked to do, and how the helpers read a disc count and quote an argument. Most cases are rows of
 * three parameterised suites: parsed() builds an argv from a row, runs parse_command_line on it,
 * and the result must equal the row's Request, with shown() spelling it out on failure. Expected
 * refusals come from small builders that hold the exact wording. The single tests near the end
 * cover what could outlast or surround one call: the scanner's place, the environment and argv
 * itself.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/readable_name.hpp"

namespace hanoi {
namespace {

using namespace std::string_literals;

struct ArgumentCase {
  // A std::string, not a C string, so that a case can hold a null byte inside it.
  std::string argument;
  // Empty means that the argument must be refused, which is not the same as 0, a valid count.
  std::optional<std::uint32_t> count;
};

// Empty because it only ties the parameter type to the suite. The accepted and the rejected cases
// are two instantiations of the same test.
class ParseDiscCount : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ParseDiscCount, GivesTheCountOrNone) {
  // The argument is quoted in the message since some cases hold control bytes or broken UTF-8.
  EXPECT_EQ(parse_disc_count(GetParam().argument), GetParam().count) << quote_argument(GetParam().argument);
}

// GoogleTest wants names of letters, digits and underscores, unique within an instantiation, so
// the raw argument cannot serve as it is. Two arguments that readable_name turns into the same
// name could not stand in one list.
std::string case_name(const ::testing::TestParamInfo<ArgumentCase>& test) {
  return testing::readable_name(test.param.argument);
}

// One leading plus and any number of leading zeros are allowed, and zeros do not make a number
// octal or too long: "007" is 7. The largest count is 4294967295, which is 2^32 - 1.
INSTANTIATE_TEST_SUITE_P(Accepted, ParseDiscCount, ::testing::Values(
    ArgumentCase{"0", 0},
    ArgumentCase{"1", 1},
    ArgumentCase{"8", 8},
    ArgumentCase{"+8", 8},
    ArgumentCase{"+0", 0},
    ArgumentCase{"007", 7},
    ArgumentCase{"4294967295", 4294967295U},
    ArgumentCase{"+4294967295", 4294967295U},
    ArgumentCase{"00000000000000000000004294967295", 4294967295U},
    ArgumentCase{"0000000000000000000000000000000", 0}), case_name);

// Signs other than one plus, blanks on either side, separators and other bases are refused, even
// "-0", whose value would fit. 4294967296 is one too many for 32 bits. 18446744073709551617 is
// 2^64 + 1 and would wrap to 1 in 64 bits, so overflow has to be noticed while the digits are
// read, not from the final value. The case with a null byte after the 1 shows that the whole
// length counts, not just the part before the null.
INSTANTIATE_TEST_SUITE_P(Rejected, ParseDiscCount, ::testing::Values(
    ArgumentCase{"", std::nullopt},
    ArgumentCase{"+", std::nullopt},
    ArgumentCase{"-", std::nullopt},
    ArgumentCase{"-0", std::nullopt},
    ArgumentCase{"-1", std::nullopt},
    ArgumentCase{"++1", std::nullopt},
    ArgumentCase{"+-1", std::nullopt},
    ArgumentCase{"1+", std::nullopt},
    ArgumentCase{" 1", std::nullopt},
    ArgumentCase{"1 ", std::nullopt},
    ArgumentCase{"\t1", std::nullopt},
    ArgumentCase{"1\n", std::nullopt},
    ArgumentCase{"+ 1", std::nullopt},
    ArgumentCase{"1a", std::nullopt},
    ArgumentCase{"a1", std::nullopt},
    ArgumentCase{"0x10", std::nullopt},
    ArgumentCase{"1e3", std::nullopt},
    ArgumentCase{"1.0", std::nullopt},
    ArgumentCase{"1_000", std::nullopt},
    ArgumentCase{"1,000", std::nullopt},
    ArgumentCase{"1'000", std::nullopt},
    ArgumentCase{"4294967296", std::nullopt},
    ArgumentCase{"+4294967296", std::nullopt},
    ArgumentCase{"18446744073709551617", std::nullopt},
    ArgumentCase{"99999999999999999999999999999999999999", std::nullopt},
    ArgumentCase{"\xD9\xA1", std::nullopt},      // ARABIC-INDIC DIGIT ONE
    ArgumentCase{"\xEF\xBC\x91", std::nullopt},  // FULLWIDTH DIGIT ONE
    ArgumentCase{"\xB9", std::nullopt},          // superscript one in Latin-1
    ArgumentCase{"1\0"s, std::nullopt},
    ArgumentCase{"\xFF\xFE", std::nullopt}), case_name);

// A command line as main has it: the program's name, then `arguments`.
class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    // The name goes in before any pointer is taken: inserting moves the strings, and a short
    // string may keep its characters inside the object, so earlier pointers would dangle.
    arguments_.insert(arguments_.begin(), "hanoi");
    for (std::string& argument : arguments_) {
      // data() gives a writable, null-terminated buffer, the char* form that main's arguments
      // have.
      pointers_.push_back(argument.data());
    }
  }

  // The view holds only as long as this object lives. Its pointers cannot be replaced through it,
  // though the characters they lead to can be written. No null pointer follows the last argument,
  // so the span's size marks the end.
  [[nodiscard]] std::span<char* const> argv() const { return pointers_; }

 private:
  std::vector<std::string> arguments_;
  // Points into arguments_, so neither vector may change after the constructor. A copy of the
  // object would still point into the strings of the original, so pass it by reference.
  std::vector<char*> pointers_;
};

// The CommandLine ends when this returns, and its strings with it, so the Request that comes back
// must not refer to them.
Request parsed(std::vector<std::string> arguments) {
  const CommandLine line(std::move(arguments));
  return parse_command_line(line.argv());
}

// Used only in failure messages. Names, paths and formats pass through quote_argument, so odd
// bytes in them stay readable. Fields that are optional or off are left out, while the volume,
// pace and moves are always printed for a Play or a Render.
std::string shown(const Request& request) {
  // One overload for each alternative of Request. std::visit needs them all, so a new kind of
  // request does not compile until it is given one here.
  struct Showing {
    std::string operator()(const request::Help& /*help*/) const { return "Help"; }
    std::string operator()(const request::Version& /*version*/) const { return "Version"; }
    std::string operator()(const request::ListDevices& list) const { return "ListDevices{" + voice_of(list.voice) + "}"; }
    std::string operator()(const request::Play& play) const {
      // Each helper's text starts with its own comma, so the parts can be joined without checking
      // which are empty. Play{3, "Speakers", {.spatial = true, .volume = 50}} begins: Play{3,
      // "Speakers", spatial, volume 50, pace and so on.
      return "Play{" + std::to_string(play.discs) + (play.device ? ", \"" + quote_argument(*play.device) + "\"" : "") +
             stage_of(play.stage) + (play.show ? ", show" : "") + controls_of(play.pace, play.moves) +
             voice_of(play.voice) + "}";
    }
    std::string operator()(const request::Render& render) const {
      const std::string format = render.format ? ", format \"" + quote_argument(*render.format) + "\"" : "";
      return "Render{\"" + quote_argument(render.path) + "\", " + std::to_string(render.discs) +
             stage_of(render.stage) + controls_of(render.pace, render.moves) + format +
             (render.jobs ? ", jobs " + std::to_string(*render.jobs) : "") + voice_of(render.voice) + "}";
    }
    static std::string stage_of(const SoundStage& stage) {
      // The first part is made a std::string because two character pointers cannot be added.
      return std::string(stage.spatial ? ", spatial" : "") + (stage.hrtf ? ", hrtf" : "") + ", volume " +
             std::to_string(stage.volume);
    }
    static std::string controls_of(const Pace& pace, const MoveRange& moves) {
      return ", pace " + std::to_string(pace.move_ms) + ", moves " + std::to_string(moves.first) + " to " +
             std::to_string(moves.last);
    }
    static std::string voice_of(const request::Voice& voice) {
      return std::string(voice.quiet ? ", quiet" : "") + (voice.verbose ? ", verbose" : "");
    }
    std::string operator()(const request::Rejected& rejected) const {
      // what and why are printed as they stand: the parser has already quoted the argument inside
      // them, and quoting again would escape its quotes.
      return "Rejected{" + rejected.what + ", " + rejected.why + "}";
    }
  };
  return std::visit(Showing{}, request);
}

struct CommandLineCase {
  // Becomes the test's name through line_name, so it must be unique within its list and hold only
  // letters, digits and underscores.
  const char* name;
  // Without the program's name, which CommandLine puts in front.
  std::vector<std::string> arguments;
  Request request;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandLineCase. Without it a parameter would be printed as a dump of its bytes.
void PrintTo(const CommandLineCase& line, std::ostream* out) { *out << line.name; }

// The instantiations register as Runs/ParseCommandLine, Answers/ParseCommandLine and
// Refusals/ParseCommandLine, so the plain TESTs further down can use the bare name beside them.
class ParseCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLine, GivesTheRequest) {
  const Request request = parsed(GetParam().arguments);
  EXPECT_EQ(request, GetParam().request) << shown(request);
}

// Names are written by hand here, since a list of arguments makes no short or surely unique name.
std::string line_name(const ::testing::TestParamInfo<CommandLineCase>& test) { return test.param.name; }

using request::Help;
using request::ListDevices;
using request::Play;
using request::Rejected;
using request::Render;
using request::Version;

// The same refusal serves for a value that is absent and for one that is empty, and it names the
// long option even where the short one was typed: "-d" at the end gives "--device".
const std::string NEEDS_AN_OUTPUT = "--device needs the name of an output (hanoi --list-devices lists them)";
const std::string NEEDS_A_FILE = "--render needs the name of the file to write";
const std::string NEEDS_A_FORMAT =
    "--format needs the name of a sound format, as its extension (wav, flac, ogg, au, ...)";

// The quoted parameter of these builders already has its quotation marks and escapes. No option is
// to blame for a bad count, so what holds the argument itself.
Rejected not_a_count(const std::string& quoted) {
  return {quoted, "invalid disc count " + quoted + ": expected a whole number from 0 to 4294967295"};
}

// Here what is the quoted value, while a bad pace, move or volume puts the option's name there.
Rejected not_a_thread_count(const std::string& quoted) {
  return {quoted, "invalid thread count " + quoted + " for --jobs: expected a whole number from 1 to 1024"};
}

// The whole argument is quoted, with any value joined to it: "--foo=bar" is reported as such, not
// as "--foo".
Rejected unknown_option(const std::string& quoted) { return {quoted, "unknown option " + quoted}; }

// Both the message and what say --pace, even for a value given to -p, as in "-p0".
Rejected not_a_pace(const std::string& quoted) {
  return {"--pace", "invalid pace " + quoted + " for --pace: expected the milliseconds of a move, from 20 to 60000"};
}

// The last move depends on the tower: 3 discs take 2^3 - 1 = 7 moves and the default 8 take 255.
// From 64 discs on, the limit is the largest 64-bit number, 18446744073709551615.
Rejected not_a_move(const std::string& option, const std::string& quoted, const std::string& last) {
  return {option, "invalid move " + quoted + " for " + option + ": expected a move from 1 to " + last};
}

Rejected not_a_volume(const std::string& quoted) {
  return {"--volume", "invalid volume " + quoted + " for --volume: expected per cent from 0 to 400"};
}

// For short options run together, what is the whole argument and the message picks out the letter:
// "-lx" gives unknown option "-x" in "-lx".
Rejected unknown_in_cluster(const std::string& option, const std::string& cluster) {
  return {cluster, "unknown option " + option + " in " + cluster};
}

// The candidates are listed in a fixed order that is not alphabetical, since --hrtf comes before
// --help, so a case has to spell them in that order.
Rejected ambiguous(const std::string& quoted, const std::string& candidates) {
  return {quoted, "ambiguous option " + quoted + ": it could be " + candidates};
}

// The option is the one that the value is joined to, which in a cluster is the last letter before
// the equals sign: "-sq=1" blames -q and quotes the whole argument.
Rejected given_a_value(const std::string& option, const std::string& quoted) {
  return {quoted, option + " takes no value (" + quoted + ")"};
}

using request::Voice;

// Fields left out or given as {} have their defaults, so {"3"} must match Play{3, {}} in every
// field, and the default count is 8. Only the first plain argument is read as the count; later
// ones are ignored, whatever bytes they hold. An option that needs a value takes the next argument
// even if it looks like an option, so "--device --help" names a device. An abbreviation is enough
// once it fits a single option: "--verb" and "--vers" do, though "--ver" does not.
INSTANTIATE_TEST_SUITE_P(Runs, ParseCommandLine, ::testing::Values(
    CommandLineCase{"NoArguments", {}, Play{8, {}}},
    CommandLineCase{"Count", {"3"}, Play{3, {}}},
    CommandLineCase{"CountWithPlus", {"+3"}, Play{3, {}}},
    CommandLineCase{"FurtherArgumentsIgnored", {"3", "4", "5"}, Play{3, {}}},
    CommandLineCase{"FurtherArgumentsOfAnyBytesIgnored", {"1", "\xFF\xFE", "", "-3"}, Play{1, {}}},
    CommandLineCase{"DeviceBeforeCount", {"--device", "Speakers", "3"}, Play{3, "Speakers"}},
    CommandLineCase{"DeviceAfterCount", {"3", "--device", "Speakers"}, Play{3, "Speakers"}},
    CommandLineCase{"DeviceWithEquals", {"--device=Speakers #2", "3"}, Play{3, "Speakers #2"}},
    CommandLineCase{"DeviceWithEqualsAfterCount", {"3", "--device=Speakers #2"}, Play{3, "Speakers #2"}},
    CommandLineCase{"ShortDevice", {"-d", "Built-in Audio", "3"}, Play{3, "Built-in Audio"}},
    CommandLineCase{"ShortDeviceAfterCount", {"3", "-d", "Built-in Audio"}, Play{3, "Built-in Audio"}},
    CommandLineCase{"ShortDeviceJoined", {"-dHeadphones", "3"}, Play{3, "Headphones"}},
    CommandLineCase{"ShortDeviceJoinedAfterCount", {"3", "-dHeadphones"}, Play{3, "Headphones"}},
    CommandLineCase{"DeviceOfAnyBytes", {"-d", "Kopfh\xC3\xB6rer \xFF"}, Play{8, "Kopfh\xC3\xB6rer \xFF"}},
    CommandLineCase{"DeviceNamedAsAnOption", {"--device", "--help", "2"}, Play{2, "--help"}},
    CommandLineCase{"DeviceNamedAsANegativeNumber", {"-d", "-3", "2"}, Play{2, "-3"}},
    CommandLineCase{"DeviceAbbreviated", {"--dev", "Speakers"}, Play{8, "Speakers"}},
    CommandLineCase{"Show", {"--show", "3"}, Play{3, {}, {}, true}},
    CommandLineCase{"ShortShowAfterCount", {"3", "-s"}, Play{3, {}, {}, true}},
    CommandLineCase{"ShowClusteredWithDevice", {"-sdHeadphones", "4"}, Play{4, "Headphones", {}, true}},
    CommandLineCase{"ShowAbbreviated", {"--sh"}, Play{8, {}, {}, true}},
    CommandLineCase{"ShowBesideSpatial", {"--spatial", "3", "-s"}, Play{3, {}, {.spatial = true}, true}},
    CommandLineCase{"RenderBeforeCount", {"--render", "out.wav", "5"}, Render{"out.wav", 5}},
    CommandLineCase{"RenderAfterCount", {"5", "--render", "out.wav"}, Render{"out.wav", 5}},
    CommandLineCase{"RenderWithEquals", {"--render=out.wav", "5"}, Render{"out.wav", 5}},
    CommandLineCase{"RenderWithEqualsAfterCount", {"5", "--render=out.wav"}, Render{"out.wav", 5}},
    CommandLineCase{"RenderWithoutCount", {"--render", "out.wav"}, Render{"out.wav", 8}},
    CommandLineCase{"RenderIntoAFileNamedAsANegativeNumber", {"--render", "-3"}, Render{"-3", 8}},
    CommandLineCase{"RenderIntoStandardOutput", {"--render", "-", "3"}, Render{"-", 3}},
    CommandLineCase{"RenderIntoStandardOutputWithEquals", {"3", "--render=-"}, Render{"-", 3}},
    CommandLineCase{"FormatBeforeRender", {"--format", "flac", "--render", "-", "2"}, Render{"-", 2, {}, {}, {}, "flac"}},
    CommandLineCase{"FormatAfterCount", {"--render", "out.wav", "2", "--format=au"}, Render{"out.wav", 2, {}, {}, {}, "au"}},
    CommandLineCase{"FormatAbbreviated", {"--render", "-", "--form", "ogg"}, Render{"-", 8, {}, {}, {}, "ogg"}},
    CommandLineCase{"FormatOfAnyBytes", {"--render", "-", "--format", "W\xC3\xA4V"}, Render{"-", 8, {}, {}, {}, "W\xC3\xA4V"}},
    CommandLineCase{"Spatial", {"--spatial", "3"}, Play{3, {}, {.spatial = true}}},
    CommandLineCase{"SpatialAfterCount", {"3", "--spatial"}, Play{3, {}, {.spatial = true}}},
    CommandLineCase{"SpatialAbbreviated", {"--spa", "3"}, Play{3, {}, {.spatial = true}}},
    CommandLineCase{"SpatialTwice", {"--spatial", "3", "--spatial"}, Play{3, {}, {.spatial = true}}},
    CommandLineCase{"Hrtf", {"--hrtf"}, Play{8, {}, {.hrtf = true}}},
    CommandLineCase{"SpatialAndHrtfOnADevice", {"--hrtf", "-d", "Headphones", "5", "--spatial"},
                    Play{5, "Headphones", {.spatial = true, .hrtf = true}}},
    CommandLineCase{"SpatialAndHrtfRendered", {"--render", "out.wav", "--spatial", "--hrtf", "2"},
                    Render{"out.wav", 2, {.spatial = true, .hrtf = true}}},
    CommandLineCase{"HrtfRendered", {"--hrtf", "--render=out.wav"}, Render{"out.wav", 8, {.hrtf = true}}},
    CommandLineCase{"JobsRendered", {"--jobs", "3", "--render", "out.wav", "5"}, Render{"out.wav", 5, {}, {}, {}, {}, 3}},
    CommandLineCase{"ShortJobsAfterCount", {"--render=out.wav", "5", "-j4"}, Render{"out.wav", 5, {}, {}, {}, {}, 4}},
    CommandLineCase{"JobsWithEqualsAndAPlus", {"--jobs=+0016", "--render=out.wav"}, Render{"out.wav", 8, {}, {}, {}, {}, 16}},
    CommandLineCase{"JobsAtTheMost", {"--render=out.wav", "--jobs", "1024"}, Render{"out.wav", 8, {}, {}, {}, {}, 1024}},
    CommandLineCase{"Pace", {"--pace", "50", "3"}, Play{3, {}, {}, false, {50}}},
    CommandLineCase{"ShortPaceJoined", {"-p1000"}, Play{8, {}, {}, false, {1'000}}},
    CommandLineCase{"FastestPace", {"--pace=20"}, Play{8, {}, {}, false, {20}}},
    CommandLineCase{"SlowestPaceWithPlus", {"--pace", "+060000"}, Play{8, {}, {}, false, {60'000}}},
    CommandLineCase{"PaceRendered", {"--render", "out.wav", "-p", "83", "2"}, Render{"out.wav", 2, {}, {83}}},
    CommandLineCase{"From", {"--from", "4", "3"}, Play{3, {}, {}, false, {}, {4}}},
    CommandLineCase{"FromTheLastMove", {"3", "--from=7"}, Play{3, {}, {}, false, {}, {7}}},
    CommandLineCase{"To", {"--to", "1", "3"}, Play{3, {}, {}, false, {}, {1, 1}}},
    CommandLineCase{"FromAndToTheSameMove", {"--from", "2", "--to", "2", "2"}, Play{2, {}, {}, false, {}, {2, 2}}},
    CommandLineCase{"FromAndToOfATallTower", {"--from", "4000000000", "--to", "4000000002", "32"},
                    Play{32, {}, {}, false, {}, {4'000'000'000, 4'000'000'002}}},
    CommandLineCase{"ToTheLastMoveThatSixtyFourBitsCount", {"--to", "18446744073709551615", "70"},
                    Play{70, {}, {}, false, {}, {1, UINT64_MAX}}},
    CommandLineCase{"FromAndToRendered", {"--render", "out.wav", "--from", "3", "--to", "5"},
                    Render{"out.wav", 8, {}, {}, {3, 5}}},
    CommandLineCase{"FromBesideShowAndPace", {"-s", "--from", "9", "-p", "40", "5"},
                    Play{5, {}, {}, true, {40}, {9}}},
    CommandLineCase{"Volume", {"--volume", "50", "3"}, Play{3, {}, {.volume = 50}}},
    CommandLineCase{"Silence", {"--volume=0"}, Play{8, {}, {.volume = 0}}},
    CommandLineCase{"LoudestVolumeRendered", {"--render", "out.wav", "--volume", "400"},
                    Render{"out.wav", 8, {.volume = 400}}},
    CommandLineCase{"DefaultVolumeGiven", {"--volume", "100", "3"}, Play{3, {}}},
    CommandLineCase{"DoubleDashBeforeCount", {"--", "3"}, Play{3, {}}},
    CommandLineCase{"DoubleDashAlone", {"--"}, Play{8, {}}},
    CommandLineCase{"DoubleDashAfterOptions", {"-d", "Speakers", "--", "3"}, Play{3, "Speakers"}},
    CommandLineCase{"OptionsAfterDoubleDashIgnored", {"3", "--", "--rendr", "-x"}, Play{3, {}}},
    CommandLineCase{"Quiet", {"--quiet", "3"}, Play{3, {}, {}, false, {}, {}, Voice{.quiet = true}}},
    CommandLineCase{"ShortQuietClusteredWithShow", {"-qs", "3"}, Play{3, {}, {}, true, {}, {}, Voice{.quiet = true}}},
    CommandLineCase{"Verbose", {"3", "--verbose"}, Play{3, {}, {}, false, {}, {}, Voice{.verbose = true}}},
    CommandLineCase{"QuietAndVerbose", {"-qv"}, Play{8, {}, {}, false, {}, {}, Voice{.quiet = true, .verbose = true}}},
    CommandLineCase{"QuietRendered", {"-q", "--render", "out.wav", "2"}, Render{"out.wav", 2, {}, {}, {}, {}, {}, Voice{.quiet = true}}},
    CommandLineCase{"VerboseRendered", {"--render=out.wav", "-v"}, Render{"out.wav", 8, {}, {}, {}, {}, {}, Voice{.verbose = true}}},
    CommandLineCase{"VerboseAbbreviated", {"--verb"}, Play{8, {}, {}, false, {}, {}, Voice{.verbose = true}}},
    CommandLineCase{"VersionAbbreviatedPastVerbose", {"--vers"}, Version{}}), line_name);

// Help wins over Version, and Version over ListDevices, in whatever order they are given. These
// answers come before the count is read and before options are checked against each other: {"x",
// "-h"} is Help, and a render beside a device is no conflict when --help is there. An unknown
// option is stronger still, as UnknownOptionBesideHelp in the refusals shows. Only the voice,
// quiet or verbose, is carried along with ListDevices.
INSTANTIATE_TEST_SUITE_P(Answers, ParseCommandLine, ::testing::Values(
    CommandLineCase{"Help", {"--help"}, Help{}},
    CommandLineCase{"ShortHelp", {"-h"}, Help{}},
    CommandLineCase{"HelpAfterCount", {"3", "--help"}, Help{}},
    CommandLineCase{"HelpAfterAnInvalidCount", {"x", "-h"}, Help{}},
    CommandLineCase{"HelpBesideOtherOptions", {"--render", "out.wav", "-d", "Speakers", "--help"}, Help{}},
    CommandLineCase{"HelpTwice", {"-h", "--help"}, Help{}},
    CommandLineCase{"HelpAbbreviated", {"--he"}, Help{}},
    CommandLineCase{"HelpBeforeVersion", {"--version", "--help"}, Help{}},
    CommandLineCase{"Version", {"--version"}, Version{}},
    CommandLineCase{"VersionAfterCount", {"3", "--version"}, Version{}},
    CommandLineCase{"VersionBeforeListDevices", {"-l", "--version"}, Version{}},
    CommandLineCase{"ListDevices", {"--list-devices"}, ListDevices{}},
    CommandLineCase{"ShortListDevices", {"-l"}, ListDevices{}},
    CommandLineCase{"ListDevicesAfterCount", {"3", "-l"}, ListDevices{}},
    CommandLineCase{"ListDevicesReadsNoCount", {"-l", "x"}, ListDevices{}},
    CommandLineCase{"ListDevicesBesideRender", {"--list-devices", "--render", "out.wav"}, ListDevices{}},
    CommandLineCase{"ListDevicesClusteredWithDevice", {"-ld", "Speakers"}, ListDevices{}},
    CommandLineCase{"ListDevicesVerbose", {"-lv"}, ListDevices{Voice{.verbose = true}}},
    CommandLineCase{"ListDevicesQuiet", {"-l", "-q"}, ListDevices{Voice{.quiet = true}}}), line_name);

// A dash followed by a digit is a negative count, not a cluster of options, so "-3x" is an invalid
// count while "-+3" is an unknown option. Moves can be checked only when the count is known, and
// that may come after them: in {"--from", "8", "3"} the 8 is refused because 3 discs have 7 moves.
// A tower of 0 discs has no move to name, so it gets a message of its own in place of a range from
// 1 to 0. The limits of pace, jobs and volume are each tried one step outside.
INSTANTIATE_TEST_SUITE_P(Refusals, ParseCommandLine, ::testing::Values(
    CommandLineCase{"UnknownOptionAfterCount", {"3", "--rendr", "x.wav"}, unknown_option("\"--rendr\"")},
    CommandLineCase{"UnknownOptionBeforeCount", {"--foo", "3"}, unknown_option("\"--foo\"")},
    CommandLineCase{"UnknownOptionWithAValue", {"--foo=bar"}, unknown_option("\"--foo=bar\"")},
    CommandLineCase{"UnknownOptionBesideHelp", {"--help", "--foo"}, unknown_option("\"--foo\"")},
    CommandLineCase{"UnknownShortOption", {"-x"}, unknown_option("\"-x\"")},
    CommandLineCase{"UnknownShortOptionInACluster", {"-lx"}, unknown_in_cluster("\"-x\"", "\"-lx\"")},
    CommandLineCase{"UnknownShortOptionInTheMiddleOfACluster", {"-sxq"}, unknown_in_cluster("\"-x\"", "\"-sxq\"")},
    CommandLineCase{"UnknownShortOptionOfAnotherByte", {"-\xFF"}, unknown_option("\"-\\xff\"")},
    CommandLineCase{"SignBeforeTheSign", {"-+3"}, unknown_in_cluster("\"-+\"", "\"-+3\"")},
    CommandLineCase{"AmbiguousAbbreviation", {"--s", "3"}, ambiguous("\"--s\"", "--show or --spatial")},
    CommandLineCase{"AmbiguousAbbreviationWithAValue", {"--h=x"}, ambiguous("\"--h=x\"", "--hrtf or --help")},
    CommandLineCase{"AmbiguousAbbreviationAfterCount", {"3", "--ver"}, ambiguous("\"--ver\"", "--verbose or --version")},
    CommandLineCase{"ShortFlagGivenAValue", {"-h=x"}, given_a_value("-h", "\"-h=x\"")},
    CommandLineCase{"ShortFlagGivenAValueInACluster", {"-sq=1"}, given_a_value("-q", "\"-sq=1\"")},
    CommandLineCase{"EqualsAloneAsAnOption", {"-=x"}, unknown_in_cluster("\"-=\"", "\"-=x\"")},
    CommandLineCase{"DeviceMissingAtTheEnd", {"3", "--device"}, Rejected{"--device", NEEDS_AN_OUTPUT}},
    CommandLineCase{"ShortDeviceMissingAtTheEnd", {"3", "-d"}, Rejected{"--device", NEEDS_AN_OUTPUT}},
    CommandLineCase{"DeviceEmpty", {"--device=", "3"}, Rejected{"--device", NEEDS_AN_OUTPUT}},
    CommandLineCase{"DeviceEmptyApart", {"-d", "", "3"}, Rejected{"--device", NEEDS_AN_OUTPUT}},
    CommandLineCase{"RenderMissingAtTheEnd", {"3", "--render"}, Rejected{"--render", NEEDS_A_FILE}},
    CommandLineCase{"RenderEmpty", {"--render=", "3"}, Rejected{"--render", NEEDS_A_FILE}},
    CommandLineCase{"RenderEmptyApart", {"--render", "", "3"}, Rejected{"--render", NEEDS_A_FILE}},
    CommandLineCase{"DeviceTwice", {"-d", "Speakers", "3", "--device=Headphones"},
                    Rejected{"--device", "--device is given twice"}},
    CommandLineCase{"RenderTwice", {"--render", "a.wav", "--render", "b.wav"},
                    Rejected{"--render", "--render is given twice"}},
    CommandLineCase{"FormatTwice", {"--render", "-", "--format", "au", "--format=wav"},
                    Rejected{"--format", "--format is given twice"}},
    CommandLineCase{"FormatMissingAtTheEnd", {"--render", "-", "--format"},
                    Rejected{"--format", NEEDS_A_FORMAT}},
    CommandLineCase{"FormatEmpty", {"--render", "-", "--format="},
                    Rejected{"--format", NEEDS_A_FORMAT}},
    CommandLineCase{"FormatWithoutRender", {"--format", "wav", "3"},
                    Rejected{"--format", "--format cannot be used without --render: it names the format of a render"}},
    CommandLineCase{"DeviceWithRender", {"--render", "a.wav", "3", "-d", "Speakers"},
                    Rejected{"--device", "--device cannot be used with --render: a render plays on no output"}},
    CommandLineCase{"JobsWithoutRender", {"--jobs", "2", "3"},
                    Rejected{"--jobs", "--jobs cannot be used without --render: a live run plays on one thread"}},
    CommandLineCase{"JobsMissingAtTheEnd", {"--render", "a.wav", "-j"},
                    Rejected{"--jobs", "--jobs needs the number of threads that mix a render"}},
    CommandLineCase{"JobsZero", {"--render", "a.wav", "--jobs", "0"}, not_a_thread_count("\"0\"")},
    CommandLineCase{"JobsBeyondTheMost", {"--render", "a.wav", "--jobs", "1025"}, not_a_thread_count("\"1025\"")},
    CommandLineCase{"JobsNotANumber", {"--render", "a.wav", "--jobs=all"}, not_a_thread_count("\"all\"")},
    CommandLineCase{"JobsNegative", {"--render", "a.wav", "--jobs", "-2"}, not_a_thread_count("\"-2\"")},
    CommandLineCase{"ShowWithRender", {"--render", "out.wav", "--show"},
                    Rejected{"--show", "--show cannot be used with --render: a render plays nothing to watch"}},
    CommandLineCase{"ShowGivenAValue", {"--show=yes"}, Rejected{"\"--show=yes\"", "--show takes no value (\"--show=yes\")"}},
    CommandLineCase{"HelpGivenAValue", {"--help=me"},
                    Rejected{"\"--help=me\"", "--help takes no value (\"--help=me\")"}},
    CommandLineCase{"ListDevicesGivenAValue", {"--list-devices=all"},
                    Rejected{"\"--list-devices=all\"", "--list-devices takes no value (\"--list-devices=all\")"}},
    CommandLineCase{"SpatialGivenAValue", {"--spatial=left", "3"},
                    Rejected{"\"--spatial=left\"", "--spatial takes no value (\"--spatial=left\")"}},
    CommandLineCase{"PaceTooFast", {"--pace", "19"}, not_a_pace("\"19\"")},
    CommandLineCase{"PaceTooSlow", {"--pace", "60001"}, not_a_pace("\"60001\"")},
    CommandLineCase{"PaceZero", {"-p0"}, not_a_pace("\"0\"")},
    CommandLineCase{"PaceNegative", {"--pace", "-50"}, not_a_pace("\"-50\"")},
    CommandLineCase{"PaceWithAUnit", {"--pace", "50ms"}, not_a_pace("\"50ms\"")},
    CommandLineCase{"PaceBeyondSixtyFourBits", {"--pace", "99999999999999999999"},
                    not_a_pace("\"99999999999999999999\"")},
    CommandLineCase{"PaceMissing", {"3", "--pace"}, Rejected{"--pace", "--pace needs the milliseconds that each move takes"}},
    CommandLineCase{"PaceTwice", {"-p", "50", "-p", "60"}, Rejected{"--pace", "--pace is given twice"}},
    CommandLineCase{"FromZero", {"--from", "0", "3"}, not_a_move("--from", "\"0\"", "7")},
    CommandLineCase{"FromBeyondTheLastMove", {"--from", "8", "3"}, not_a_move("--from", "\"8\"", "7")},
    CommandLineCase{"ToBeyondTheLastMove", {"--to", "256"}, not_a_move("--to", "\"256\"", "255")},
    CommandLineCase{"ToBeyondSixtyFourBits", {"--to", "18446744073709551616", "70"},
                    not_a_move("--to", "\"18446744073709551616\"", "18446744073709551615")},
    CommandLineCase{"FromNotANumber", {"--from", "first"}, not_a_move("--from", "\"first\"", "255")},
    CommandLineCase{"FromAfterTo", {"--from", "5", "--to", "3", "3"},
                    Rejected{"--from", "--from 5 comes after --to 3"}},
    CommandLineCase{"FromOfATowerWithoutMoves", {"--from", "1", "0"},
                    Rejected{"--from", "--from names a move, and a tower of 0 discs has none"}},
    CommandLineCase{"ToOfATowerWithoutMoves", {"0", "--to=1"},
                    Rejected{"--to", "--to names a move, and a tower of 0 discs has none"}},
    CommandLineCase{"VolumeTooLoud", {"--volume", "401"}, not_a_volume("\"401\"")},
    CommandLineCase{"VolumeAFraction", {"--volume", "50.5"}, not_a_volume("\"50.5\"")},
    CommandLineCase{"VolumeInDecibels", {"--volume", "-6"}, not_a_volume("\"-6\"")},
    CommandLineCase{"VolumeWithAPercentSign", {"--volume", "50%"}, not_a_volume("\"50%\"")},
    CommandLineCase{"InvalidCount", {"x"}, not_a_count("\"x\"")},
    CommandLineCase{"EmptyCount", {""}, not_a_count("\"\"")},
    CommandLineCase{"DashAlone", {"-"}, not_a_count("\"-\"")},
    CommandLineCase{"NegativeCount", {"-3"}, not_a_count("\"-3\"")},
    CommandLineCase{"NegativeZero", {"-0"}, not_a_count("\"-0\"")},
    CommandLineCase{"NegativeCountWithLetters", {"-3x"}, not_a_count("\"-3x\"")},
    CommandLineCase{"NegativeCountAfterAnOption", {"-d", "Speakers", "-3"}, not_a_count("\"-3\"")},
    CommandLineCase{"InvalidCountAfterOptions", {"--render", "a.wav", "3x"}, not_a_count("\"3x\"")},
    CommandLineCase{"OptionAfterDoubleDashIsACount", {"--", "--help"}, not_a_count("\"--help\"")},
    CommandLineCase{"ControlBytesQuoted", {"\x1B]0;x\x07"}, not_a_count("\"\\x1b]0;x\\x07\"")}), line_name);

// getopt_long keeps its place between calls; a scan cut short in the middle
// of "-xl" must not leave it there for the next.
TEST(ParseCommandLine, StartsEachScanAfresh) {
  // Asserted, because the next check proves something only if this scan really stopped at the x
  // with the l still unread.
  ASSERT_EQ(parsed({"-xl"}), Request(unknown_in_cluster("\"-x\"", "\"-xl\"")));
  // This line has no option at all, so an l left over from the scan before would show up as
  // ListDevices.
  EXPECT_EQ(parsed({"3"}), Request(Play{3, {}}));
  // The other way to end early: the last option lacks its value. The "-3" that follows must again
  // be seen as a count.
  ASSERT_EQ(parsed({"-d"}), Request(Rejected{"--device", NEEDS_AN_OUTPUT}));
  EXPECT_EQ(parsed({"-3"}), Request(not_a_count("\"-3\"")));
}

TEST(ParseCommandLine, WithoutEvenTheProgramsNameAsksForTheDefaultRun) {
  // With an empty span there is no first element to skip, so the parser must not assume that the
  // program's name is there.
  EXPECT_EQ(parse_command_line({}), Request(Play{8, {}}));
}

// glibc's getopt_long would otherwise stop at the count, and --render would be
// one of the further arguments, which are ignored.
TEST(ParseCommandLine, TakesOptionsAfterTheCountUnderPosixlyCorrect) {
  // The last argument, 1, replaces a value that is already set. The environment belongs to the
  // whole process, so the variable would reach later tests if it stayed.
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  // The result is kept and checked only after the variable is removed, so a failed expectation
  // cannot leave it set.
  const Request request = parsed({"5", "--render", "out.wav"});
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(request, Request(Render{"out.wav", 5})) << shown(request);
}

// GNU getopt_long may reorder argv to bring the options to the front. The line mixes a count, an
// option with its value, a negative number and a double dash, so there is something to move.
TEST(ParseCommandLine, LeavesTheArgumentsAsTheyWere) {
  const CommandLine line({"3", "--render", "out.wav", "-3", "--", "-d"});
  // Copies the pointers, not the text, so the comparison below notices when two arguments change
  // places.
  const std::vector<char*> before(line.argv().begin(), line.argv().end());
  // The Request does not matter here, only what the call does to argv.
  static_cast<void>(parse_command_line(line.argv()));
  EXPECT_EQ(std::vector<char*>(line.argv().begin(), line.argv().end()), before);
  // Equal pointers do not show that the characters behind them are unchanged, so one argument's
  // text is compared too. Index 4 is "-3", since the program's name takes index 0.
  EXPECT_STREQ(line.argv()[4], "-3");
}

// Works byte by byte and adds no quotation marks around the result, which is why callers put them
// there. Each escape is \x with two lower-case hexadecimal digits, so a newline becomes \x0a, and
// a space is kept as printable.
TEST(QuoteArgument, KeepsPrintableAsciiAndEscapesEverythingElse) {
  EXPECT_EQ(quote_argument("abc 12+"), "abc 12+");
  EXPECT_EQ(quote_argument("\x1B[2J"), "\\x1b[2J");
  // Escaping the backslash keeps the output unambiguous: an argument that spells out \x0a is shown
  // as \x5cx0a, which cannot be mistaken for a newline.
  EXPECT_EQ(quote_argument("a\\b"), "a\\x5cb");
  // The messages put the result between double quotes, so one inside the argument must not look
  // like the closing one.
  EXPECT_EQ(quote_argument("\"a\"b\""), "\\x22a\\x22b\\x22");
  // The null is added to a std::string because a plain literal would be cut off at it when
  // converted. The three bytes of the one UTF-8 character are escaped one by one.
  EXPECT_EQ(quote_argument("\xEF\xBC\x91\n"s + '\0'), "\\xef\\xbc\\x91\\x0a\\x00");
}

}  // namespace
}  // namespace hanoi
