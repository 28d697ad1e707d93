// The manual page as man formats it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/process.hpp"

namespace hanoi::testing {
namespace {

// -ww turns on every warning: a misspelt macro, a bad escape, a line too long
// to fill.
TEST(ManualPage, FormatsWithoutWarnings) {
  ProcessOptions options;
  options.arguments = {"-man", "-Tutf8", "-ww", "-z", MANUAL_PAGE};
  const auto result = run_process(GROFF, options);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
}

TEST(ManualPage, NamesTheVersionBeingBuilt) {
  std::ifstream page(MANUAL_PAGE);
  std::string title_line;
  std::getline(page, title_line);
  EXPECT_NE(title_line.find("\"hanoi " PROJECT_VERSION "\""), std::string::npos) << title_line;
}

}  // namespace
}  // namespace hanoi::testing
