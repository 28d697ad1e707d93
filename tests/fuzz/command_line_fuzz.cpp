// Fuzz target: parse_command_line over any arguments. The input's bytes,
// split at each NUL, are the arguments after the program's name, each in an
// allocation of its own and the list of them without the null pointer after
// it, so that the sanitizers catch a parse that reads past either. A parse
// leaves the arguments as they were, gives the same request a second time,
// and where it refuses, says why in a message that names what it refuses and
// holds printable ASCII alone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command_line.hpp"
#include "fuzz/disagreement.hpp"

namespace {

constexpr std::size_t MOST_ARGUMENTS = 32;

struct Arguments {
  std::vector<std::unique_ptr<char[]>> owned;
  std::vector<char*> pointers;

  void add(std::string_view text) {
    owned.push_back(std::make_unique<char[]>(text.size() + 1));
    text.copy(owned.back().get(), text.size());
    pointers.push_back(owned.back().get());
  }
};

Arguments arguments_of(std::string_view input) {
  Arguments arguments;
  arguments.add("hanoi");
  while (arguments.pointers.size() <= MOST_ARGUMENTS) {
    const std::size_t end = input.find('\0');
    arguments.add(input.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    input.remove_prefix(end + 1);
  }
  return arguments;
}

bool is_printable_ascii(std::string_view text) {
  for (const char c : text) {
    if (c < ' ' || c > '~') {
      return false;
    }
  }
  return true;
}

void check_refusal(std::string_view input, const hanoi::request::Rejected& rejected) {
  if (rejected.what.empty() || rejected.why.empty()) {
    hanoi::fuzz::report_disagreement("parse_command_line", input, rejected.what + ": " + rejected.why,
                                     "a refusal that says what and why");
  }
  if (rejected.why.find(rejected.what) == std::string::npos) {
    hanoi::fuzz::report_disagreement("parse_command_line", input, rejected.why, "a message naming " + rejected.what);
  }
  if (!is_printable_ascii(rejected.why)) {
    hanoi::fuzz::report_disagreement("parse_command_line", input, rejected.why, "a message of printable ASCII");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Arguments arguments = arguments_of(input);
  const std::vector<char*> before = arguments.pointers;
  const hanoi::Request request = hanoi::parse_command_line(arguments.pointers);
  const Arguments given = arguments_of(input);
  for (std::size_t index = 0; index < before.size(); ++index) {
    if (arguments.pointers[index] != before[index] ||
        std::string_view(arguments.pointers[index]) != std::string_view(given.pointers[index])) {
      hanoi::fuzz::report_disagreement("parse_command_line", input, "changed arguments", "the arguments as they were");
    }
  }
  if (hanoi::parse_command_line(arguments.pointers) != request) {
    hanoi::fuzz::report_disagreement("parse_command_line", input, "another request", "the same request again");
  }
  if (const auto* rejected = std::get_if<hanoi::request::Rejected>(&request)) {
    check_refusal(input, *rejected);
  }
  return 0;
}
