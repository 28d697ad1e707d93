#include "support/left_out.hpp"

#include <filesystem>
#include <fstream>

namespace hanoi::testing {

void note_left_out(const std::string& group, const std::string& reason) {
  const std::filesystem::path list = LEFT_OUT_AT_RUN;
  std::error_code ignored;
  std::filesystem::create_directories(list.parent_path(), ignored);
  // One line in one write, however many tests note at once.
  std::ofstream(list, std::ios::app) << group + "\t" + reason + "\n" << std::flush;
}

}  // namespace hanoi::testing
