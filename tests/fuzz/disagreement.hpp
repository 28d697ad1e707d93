// How a fuzz target reports that the code and its own statement of the rules
// disagree: the input and both answers on standard error, then a crash, which
// libFuzzer keeps as an artifact and the corpus replay turns into a failure.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_line.hpp"

namespace hanoi::fuzz {

[[noreturn]] inline void report_disagreement(std::string_view code, std::string_view input,
                                             std::string_view got, std::string_view expected) {
  std::fprintf(stderr, "%s disagrees on \"%s\": it gives %s, the rules give %s\n",
               std::string(code).c_str(), quote_argument(input).c_str(),
               quote_argument(got).c_str(), quote_argument(expected).c_str());
  std::abort();
}

}  // namespace hanoi::fuzz
