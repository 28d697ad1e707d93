// A name for a test case made from the bytes it is about, as GoogleTest takes
// names (letters, digits and underscores): letters and digits as they are,
// "Plus", "Minus" and "Space" for those characters, every other byte as _XX
// in hexadecimal, and "Empty" for no bytes at all.
#pragma once

#include <string>
#include <string_view>

namespace hanoi::testing {

inline std::string readable_name(std::string_view bytes) {
  static constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";
  if (bytes.empty()) {
    return "Empty";
  }
  std::string name;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      name += c;
    } else if (c == '+') {
      name += "Plus";
    } else if (c == '-') {
      name += "Minus";
    } else if (c == ' ') {
      name += "Space";
    } else {
      name += '_';
      name += HEX_DIGITS[byte >> 4U];
      name += HEX_DIGITS[byte & 0xFU];
    }
  }
  return name;
}

}  // namespace hanoi::testing
