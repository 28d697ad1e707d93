// The UTF-8 bytes of a glyph, as the screen writer sends them.
#pragma once

#include <string>

namespace hanoi {

// Appends the UTF-8 bytes of `glyph`, one of the Basic Multilingual Plane
// as every glyph of a frame is.
void append_utf8(std::string& bytes, char32_t glyph);

}  // namespace hanoi
