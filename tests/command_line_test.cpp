/*
 * Pins down how single arguments are read: which texts count as a number of discs, which look like
 * options, and how an argument is escaped for printing. The first two run over tables of cases,
 * each case named from its argument through readable_name(). Failure messages pass the argument
 * through quote_argument(), since some hold control or non-ASCII bytes.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "support/readable_name.hpp"

namespace hanoi {
namespace {

using namespace std::string_literals;

// No count means that the argument is turned down, which the comparison keeps apart from a count
// of 0. A std::string, unlike a C string, can carry a NUL byte inside.
struct ArgumentCase {
  std::string argument;
  std::optional<std::uint32_t> count;
};

class ParseDiscCount : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ParseDiscCount, GivesTheCountOrNone) {
  EXPECT_EQ(parse_disc_count(GetParam().argument), GetParam().count) << quote_argument(GetParam().argument);
}

// GoogleTest takes only letters, digits and underscores in a case's name, and no name twice in a
// suite, so arguments such as "+8" cannot serve as they are.
std::string case_name(const ::testing::TestParamInfo<ArgumentCase>& test) {
  return testing::readable_name(test.param.argument);
}

// The largest count is 2^32 - 1. Leading zeros do not use up the range, however many there are.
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

// The large numbers catch wrapping: 4294967296 would become 0 in 32 bits, and 18446744073709551617
// would become 1 in 64. The s suffix on "1\0" keeps the NUL in the string; without it the case
// would be a plain "1", which is accepted.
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

struct OptionCase {
  std::string argument;
  bool option;
};

class LooksLikeOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(LooksLikeOption, OnlyForADashFollowedByAnythingButADigit) {
  EXPECT_EQ(looks_like_option(GetParam().argument), GetParam().option) << quote_argument(GetParam().argument);
}

// "-3" is no option, so it can be judged as a count, which the table above rejects for "-1". A
// lone dash is no option either.
INSTANTIATE_TEST_SUITE_P(CommandLine, LooksLikeOption, ::testing::Values(
    OptionCase{"--foo", true},
    OptionCase{"-x", true},
    OptionCase{"--", true},
    OptionCase{"-+3", true},
    OptionCase{"-3", false},
    OptionCase{"-0", false},
    OptionCase{"-", false},
    OptionCase{"", false},
    OptionCase{"x-", false},
    OptionCase{"+-x", false}),
    [](const auto& test) { return testing::readable_name(test.param.argument); });

// Backslash and double quote are escaped although they are printable, so a backslash in the result
// always begins an escape. Each escaped byte becomes \x and two lower-case hex digits, a
// multi-byte character one escape per byte.
TEST(QuoteArgument, KeepsPrintableAsciiAndEscapesEverythingElse) {
  EXPECT_EQ(quote_argument("abc 12+"), "abc 12+");
  EXPECT_EQ(quote_argument("\x1B[2J"), "\\x1b[2J");
  EXPECT_EQ(quote_argument("a\\b"), "a\\x5cb");
  EXPECT_EQ(quote_argument("\"a\"b\""), "\\x22a\\x22b\\x22");
  EXPECT_EQ(quote_argument("\xEF\xBC\x91\n"s + '\0'), "\\xef\\xbc\\x91\\x0a\\x00");
}

}  // namespace
}  // namespace hanoi
