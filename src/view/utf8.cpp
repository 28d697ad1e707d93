/*
 * Turns one code point into one, two or three UTF-8 bytes, high bits first, each trailing byte
 * carrying six.
 */
#include "view/utf8.hpp"

#include <cstdint>

namespace hanoi {

void append_utf8(std::string& bytes, char32_t glyph) {
  const auto code = static_cast<std::uint32_t>(glyph);
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | (code >> 6U));
    bytes += static_cast<char>(0x80 | (code & 0x3FU));
  } else {
    // U+2588 comes out as E2 96 88.
    bytes += static_cast<char>(0xE0 | (code >> 12U));
    bytes += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
    bytes += static_cast<char>(0x80 | (code & 0x3FU));
  }
}

}  // namespace hanoi
