// How a difference between two call logs is shown: the first call that
// differs, at its line in each log, with three calls on either side.

#include <gtest/gtest.h>

#include <string>

#include "support/fake_openal.hpp"

namespace hanoi::testing {
namespace {

Calls numbered(unsigned count) {
  Calls calls;
  for (unsigned call = 1; call <= count; ++call) {
    calls.push_back("call" + std::to_string(call));
  }
  return calls;
}

TEST(CallLogComparison, ShowsTheFirstDifferenceInEachLogWithThreeCallsAround) {
  Calls actual = numbered(12);
  actual[7] = "other";
  const auto same = same_calls("actual", "expected", actual, numbered(12));
  ASSERT_FALSE(same);
  EXPECT_EQ(std::string(same.message()),
            "The call logs differ first at actual:8 and expected:8\n"
            "  actual (12 calls):\n"
            "        5  call5\n        6  call6\n        7  call7\n"
            "  >     8  other\n"
            "        9  call9\n       10  call10\n       11  call11\n"
            "  expected (12 calls):\n"
            "        5  call5\n        6  call6\n        7  call7\n"
            "  >     8  call8\n"
            "        9  call9\n       10  call10\n       11  call11\n");
}

TEST(CallLogComparison, ShowsWhereALogEndsTooSoon) {
  const auto same = same_calls("actual", "expected", numbered(2), numbered(3));
  ASSERT_FALSE(same);
  EXPECT_NE(std::string(same.message()).find("  >     3  (the log ends)\n"), std::string::npos) << same.message();
}

// The end of a log is compared at the log's own lines.
TEST(CallLogComparison, ComparesAnEndAtTheLinesOfTheWholeLog) {
  EXPECT_TRUE(ends_with_calls("actual", "tail", numbered(9), Calls{"call8", "call9"}));
  const auto same = ends_with_calls("actual", "tail", numbered(9), Calls{"call8", "last"});
  ASSERT_FALSE(same);
  EXPECT_EQ(split_lines(same.message()).front(), "The call logs differ first at actual:9 and tail:2");
}

}  // namespace
}  // namespace hanoi::testing
