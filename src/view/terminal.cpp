// What the terminal's two platforms share: the environment's decisions, and
// taking the terminal over and giving it back, in the platform's calls
// (terminal_platform.hpp).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>

#include "view/terminal.hpp"
#include "view/terminal_platform.hpp"

namespace hanoi {

namespace {

namespace platform = terminal_platform;

// The alternate screen, then the cursor hidden; and back. Giving back first
// cancels a sequence that a cut-short write may have left open (CAN) and sets
// the attributes plain.
constexpr std::string_view ENTER_SCREEN = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view LEAVE_SCREEN = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";

// How long giving the terminal back waits for it to take the bytes: from
// anywhere, briefly, as the process is about to end; on a leave() that a stop
// request cut short, longer, within the time that the release has.
constexpr std::chrono::milliseconds RESTORE_WAIT{20};
constexpr std::chrono::milliseconds STOPPED_LEAVE_WAIT{200};

// Whether the terminal is taken over, for restore_terminal() to see from
// anywhere: process-wide, as a signal is, and with nothing to destroy.
struct ScreenState {
  std::atomic<bool> entered{false};    // taken over, and not left for good
  std::atomic<bool> on_screen{false};  // the alternate screen and the modes are in place
};

ScreenState& state() {
  static ScreenState screen;
  return screen;
}

void give_back(std::chrono::milliseconds most) {
  platform::restart_output();
  platform::write_within(LEAVE_SCREEN, most);
  platform::put_saved_modes();
}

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

std::expected<TerminalScreen, TerminalWrite> TerminalScreen::enter(bool read_keys) {
  if (auto failure = platform::prepare(read_keys)) {
    return std::unexpected(std::move(*failure));
  }
  TerminalScreen screen(true);
  screen.last_size_ = screen.size();
  state().entered.store(true);
  state().on_screen.store(true);
  platform::put_drawing_modes();
  TerminalWrite entered = platform::write_all(ENTER_SCREEN);
  if (entered.written != Written::Out) {
    return std::unexpected(std::move(entered));
  }
  return screen;
}

TerminalScreen::TerminalScreen(TerminalScreen&& other) noexcept
    : owner_(std::exchange(other.owner_, false)), last_size_(other.last_size_) {}

TerminalScreen::~TerminalScreen() {
  if (owner_) {
    static_cast<void>(leave());
  }
}

WindowSize TerminalScreen::size() const { return owner_ ? platform::window_size() : WindowSize{}; }

std::optional<TerminalEvent> TerminalScreen::next_event() {
  const WindowSize now = size();
  if (now != last_size_) {
    last_size_ = now;
    return TerminalEvent::Resized;
  }
  return next_key();
}

std::optional<TerminalEvent> TerminalScreen::next_key() const {
  while (owner_) {
    const auto input = platform::next_input();
    if (!input) {
      break;
    }
    if (input->resized) {
      return TerminalEvent::Resized;
    }
    if (input->key == U' ') {
      return TerminalEvent::Pause;
    }
    if (input->key == U'q' || input->key == U'Q') {
      return TerminalEvent::Quit;
    }
  }
  return std::nullopt;
}

TerminalWrite TerminalScreen::write(std::string_view bytes) const {
  if (!owner_) {
    return {Written::Failed, "the terminal has been given back"};
  }
  return platform::write_all(bytes);
}

TerminalWrite TerminalScreen::leave() {
  if (!std::exchange(owner_, false)) {
    return {};
  }
  state().entered.store(false);
  TerminalWrite left;
  if (state().on_screen.exchange(false)) {
    left = platform::write_all(LEAVE_SCREEN);
    if (left.written == Written::Out) {
      platform::put_saved_modes();
    } else {
      give_back(STOPPED_LEAVE_WAIT);
    }
  }
  platform::release();
  return left;
}

void restore_terminal() {
  if (state().on_screen.exchange(false)) {
    give_back(RESTORE_WAIT);
  }
}

void resume_terminal() {
  if (state().entered.load()) {
    state().on_screen.store(true);
    platform::put_drawing_modes();
    platform::write_within(ENTER_SCREEN, RESTORE_WAIT);
  }
}

}  // namespace hanoi
