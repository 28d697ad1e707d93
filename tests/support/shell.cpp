#include "support/shell.hpp"

#include "support/left_out.hpp"

namespace hanoi::testing {
namespace {

// GTEST_SKIP returns from the function it is in: here, one without a result.
void leave_out_without_script() {
  HANOI_LEAVE_OUT_MISSING("the tests of a render on a terminal", "script(1) is not installed");
}

}  // namespace

std::string program_in_shell() {
  return (EMULATOR.empty() ? "" : "'" + std::string(EMULATOR) + "' ") + "'" HANOI_PROGRAM "'";
}

std::optional<ProcessResult> on_a_terminal(const std::string& shell_command) {
  if (std::string(SCRIPT).empty()) {
    leave_out_without_script();
    return std::nullopt;
  }
  ProcessOptions options;
  options.arguments = {"-qec", shell_command, "/dev/null"};
  options.environment = NULL_BACKEND;
  return run_process(SCRIPT, options);
}

}  // namespace hanoi::testing
