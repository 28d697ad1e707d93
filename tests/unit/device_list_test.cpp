#include "audio/device_list.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/readable_name.hpp"

namespace hanoi {
namespace {

using Names = std::vector<std::string>;

TEST(ParseDeviceList, SplitsAtEachNulUpToTheDoubleNul) {
  EXPECT_EQ(parse_device_list("A\0B\0\0"), (Names{"A", "B"}));
  EXPECT_EQ(parse_device_list("No Output\0\0"), (Names{"No Output"}));
  EXPECT_EQ(parse_device_list("First device\0Second\0Third\0\0ignored\0\0"),
            (Names{"First device", "Second", "Third"}));
}

TEST(ParseDeviceList, NullListHasNoNames) { EXPECT_TRUE(parse_device_list(nullptr).empty()); }

// OpenAL Soft's list when it has no output is one byte. Held in an array of
// exactly that byte, a read past it shows under AddressSanitizer.
TEST(ParseDeviceList, ListStartingWithANulHasNoNamesAndIsNotReadFurther) {
  const std::array<char, 1> no_output{'\0'};
  EXPECT_TRUE(parse_device_list(no_output.data()).empty());
  EXPECT_TRUE(parse_device_list("\0A\0\0").empty());
}

TEST(ParseDeviceList, CopiesTheNamesOutOfTheList) {
  char list[] = "A\0B\0";
  const auto names = parse_device_list(list);
  list[0] = 'X';
  EXPECT_EQ(names, (Names{"A", "B"}));
}

struct RepairCase {
  std::string bytes;
  std::string text;
};

class RepairUtf8 : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairUtf8, ReplacesEachIllFormedSequence) { EXPECT_EQ(repair_utf8(GetParam().bytes), GetParam().text); }

std::string case_name(const ::testing::TestParamInfo<RepairCase>& test) {
  return testing::readable_name(test.param.bytes);
}

#define R "\xEF\xBF\xBD"
INSTANTIATE_TEST_SUITE_P(Valid, RepairUtf8, ::testing::Values(
    RepairCase{"", ""},
    RepairCase{"ALSA Default", "ALSA Default"},
    RepairCase{"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
    RepairCase{"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
               "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"}),
    case_name);

INSTANTIATE_TEST_SUITE_P(IllFormed, RepairUtf8, ::testing::Values(
    RepairCase{"Caf\xE9", "Caf" R},                       // Latin-1
    RepairCase{"\x80", R},                                // lone continuation byte
    RepairCase{"\xBF\x80", R R},
    RepairCase{"\xC0\x80", R R},                          // overlong NUL
    RepairCase{"\xC1\xBF", R R},
    RepairCase{"\xE0\x80\x80", R R R},                    // overlong three-byte form
    RepairCase{"\xED\xA0\x80", R R R},                    // surrogate
    RepairCase{"\xF0\x80\x80\x80", R R R R},              // overlong four-byte form
    RepairCase{"\xF4\x90\x80\x80", R R R R},              // beyond U+10FFFF
    RepairCase{"\xF5\x80", R R},
    RepairCase{"\xFF\xFE", R R},
    RepairCase{"\xE2\x82", R},                            // cut short at the end
    RepairCase{"\xF0\x9F\x8E", R},
    RepairCase{"\xE2\x82" "A", R "A"},                    // cut short by ASCII
    RepairCase{"\xC3\xC3\xA9", R "\xC3\xA9"},             // cut short by a new lead byte
    // Unicode's example of replacing maximal subparts.
    RepairCase{"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" R R R "b" R "c" R R "d"}),
    case_name);
#undef R

}  // namespace
}  // namespace hanoi
