#include "support/left_out.hpp"

#include <filesystem>
#include <fstream>

namespace hanoi::testing {

namespace {

// The third column of the list, as report_left_out (scripts/lib/common.sh)
// reads it.
const char* column_of(LeftOutFor kind) {
  return kind == LeftOutFor::missing_tool ? "missing" : "not-here";
}

}  // namespace

void note_left_out(const std::string& group, const std::string& reason, LeftOutFor kind) {
  const std::filesystem::path list = LEFT_OUT_AT_RUN;
  std::error_code ignored;
  std::filesystem::create_directories(list.parent_path(), ignored);
  // One line in one write, however many tests note at once.
  std::ofstream(list, std::ios::app) << group + "\t" + reason + "\t" + column_of(kind) + "\n" << std::flush;
}

}  // namespace hanoi::testing
