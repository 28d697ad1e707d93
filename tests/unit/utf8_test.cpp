#include "view/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hanoi {
namespace {

// One, two and three bytes, at each length's ends, appended after what the
// bytes held.
TEST(Utf8, AppendsEachGlyphInAsManyBytesAsItNeeds) {
  const std::vector<std::pair<char32_t, std::string>> table{
      {U'\0', std::string(1, '\0')},
      {U'A', "A"},
      {U'\x7F', "\x7F"},
      {U'\x80', "\xC2\x80"},
      {U'é', "\xC3\xA9"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'│', "\xE2\x94\x82"},
      {U'█', "\xE2\x96\x88"},
      {U'\uFFFF', "\xEF\xBF\xBF"},
  };
  for (const auto& [glyph, bytes] : table) {
    std::string appended = "x";
    append_utf8(appended, glyph);
    EXPECT_EQ(appended, "x" + bytes) << static_cast<unsigned>(glyph);
  }
}

}  // namespace
}  // namespace hanoi
