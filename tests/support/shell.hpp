// The program as a shell starts it, and a shell command run on a terminal of
// its own through script(1).
#pragma once

#include <optional>
#include <string>

#include "support/process.hpp"

namespace hanoi::testing {

// The program's path quoted for a shell, under the emulator of a cross build:
// the shell cannot start a cross build's program by itself.
std::string program_in_shell();

// What `shell_command` writes on a terminal that script(1) runs it on, on
// OpenAL Soft's null backend. Where script(1) is not installed, the test that
// runs is left out as one of the tests on a terminal, and this is nothing.
std::optional<ProcessResult> on_a_terminal(const std::string& shell_command);

}  // namespace hanoi::testing
