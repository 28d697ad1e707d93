// What the terminal's two platforms share: the environment's decisions, and
// the screen's moves and events.
#include <algorithm>
#include <cctype>
#include <utility>

#include "view/terminal.hpp"

namespace hanoi {

namespace {

bool set(const char* value) { return value != nullptr && *value != '\0'; }

bool contains_without_case(std::string_view text, std::string_view part) {
  return !std::ranges::search(text, part, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }).empty();
}

}  // namespace

// NO_COLOR, as its convention has it: any value but the empty one.
bool colour_allowed(const char* no_color) { return !set(no_color); }

bool is_dumb_terminal(const char* term) { return term != nullptr && std::string_view(term) == "dumb"; }

bool names_utf8(std::string_view name) {
  return contains_without_case(name, "utf-8") || contains_without_case(name, "utf8");
}

bool environment_says_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* name : {lc_all, lc_ctype, lang}) {
    if (set(name)) {
      return names_utf8(name);
    }
  }
  return false;
}

TerminalScreen::TerminalScreen(TerminalScreen&& other) noexcept
    : owner_(std::exchange(other.owner_, false)), last_size_(other.last_size_) {}

TerminalScreen::~TerminalScreen() {
  if (owner_) {
    static_cast<void>(leave());
  }
}

std::optional<TerminalEvent> TerminalScreen::next_event() {
  const WindowSize now = size();
  if (now != last_size_) {
    last_size_ = now;
    return TerminalEvent::Resized;
  }
  return next_key();
}

}  // namespace hanoi
