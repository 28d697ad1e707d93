// Fuzz target: parse_disc_count against the grammar of the disc count, stated
// here on its own terms.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "fuzz/disagreement.hpp"

namespace {

constexpr std::uint64_t LARGEST_COUNT = 4'294'967'295;

// At most one leading '+', then one or more ASCII digits and nothing else,
// whose value is at most 4294967295.
std::optional<std::uint32_t> count_by_the_rules(std::string_view text) {
  std::size_t position = !text.empty() && text[0] == '+' ? 1 : 0;
  if (position == text.size()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > LARGEST_COUNT) {
      return std::nullopt;
    }
  }
  return static_cast<std::uint32_t>(value);
}

std::string shown(std::optional<std::uint32_t> count) {
  return count ? std::to_string(*count) : "no count";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto got = hanoi::parse_disc_count(text);
  const auto expected = count_by_the_rules(text);
  if (got != expected) {
    hanoi::fuzz::report_disagreement("parse_disc_count", text, shown(got), shown(expected));
  }
  return 0;
}
