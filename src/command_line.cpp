#include "command_line.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace hanoi {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint32_t> parse_disc_count(std::string_view argument) {
  if (argument.starts_with('+')) {
    argument.remove_prefix(1);
  }
  if (argument.empty() || !std::ranges::all_of(argument, is_ascii_digit)) {
    return std::nullopt;
  }
  std::uint32_t count = 0;
  const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), count);
  if (error != std::errc{} || end != argument.data() + argument.size()) {
    return std::nullopt;
  }
  return count;
}

bool looks_like_option(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-' && !is_ascii_digit(argument[1]);
}

std::string quote_argument(std::string_view argument) {
  static constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
  std::string quoted;
  for (const char c : argument) {
    if (c >= ' ' && c <= '~' && c != '\\' && c != '"') {
      quoted += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      quoted += "\\x";
      quoted += HEX_DIGITS[byte >> 4U];
      quoted += HEX_DIGITS[byte & 0xFU];
    }
  }
  return quoted;
}

}  // namespace hanoi
