// What the terminal's two platforms share: the environment's decisions, and
// taking the terminal over and giving it back, in the platform's calls
// (terminal_platform.hpp).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>

#include "view/terminal.hpp"
#include "view/terminal_platform.hpp"
#include "waits.hpp"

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
// How long leave() waits for a terminal that takes no bytes (its output
// stopped with Ctrl-S) before it gives it back as after a stop request, its
// output started again.
constexpr std::chrono::milliseconds HELD_LEAVE_WAIT{300};
constexpr std::chrono::milliseconds FOREVER = std::chrono::milliseconds::max();
// How long one write waits for another's turn to end. A frame's piece is
// written at once, so a give-back from the stop thread waits briefly, and
// then goes ahead anyway (a take-over does not); the others wait for as long
// as a give-back takes.
constexpr std::chrono::milliseconds GIVE_BACK_TURN_WAIT{5};
constexpr std::chrono::milliseconds TURN_WAIT{1'000};

// Whether the terminal is taken over, for restore_terminal() to see from
// anywhere: process-wide, as a signal is, and with nothing to destroy.
struct ScreenState {
  std::atomic<bool> entered{false};    // taken over, and not left for good
  std::atomic<bool> on_screen{false};  // the alternate screen and the modes are in place
  std::atomic_flag busy = ATOMIC_FLAG_INIT;  // a turn of writing to the terminal is under way
  std::atomic<bool> cut{false};     // the frames' writes are cut short, for the end
  std::atomic<int> giving_back{0};  // restore_terminal() calls under way, in their turn or not
};

ScreenState& state() {
  static ScreenState screen;
  return screen;
}

// One turn of writing to the terminal, or of changing whether it is taken
// over: a frame's piece on the view's thread, a give-back or a take-over on
// the stop thread, a leave() on the main thread, each in turn, so that no
// frame's bytes come after the bytes that give the terminal back. It waits
// for the turn under way with a spin and short waits, which a signal
// handler may make too, at most `most`; held() says whether it got it.
class Turn {
 public:
  explicit Turn(std::chrono::milliseconds most) {
    for (std::chrono::milliseconds waited{0}; state().busy.test_and_set(); ++waited) {
      if (waited >= most) {
        return;
      }
      wait_a_millisecond();
    }
    held_ = true;
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  Turn(Turn&&) = delete;
  Turn& operator=(Turn&&) = delete;
  ~Turn() {
    if (held_) {
      state().busy.clear();
    }
  }

  [[nodiscard]] bool held() const { return held_; }

 private:
  bool held_ = false;
};

// A restore_terminal() under way, counted for as long as it may use what
// enter() saved and opened.
class GivingBack {
 public:
  GivingBack() { state().giving_back.fetch_add(1); }
  GivingBack(const GivingBack&) = delete;
  GivingBack& operator=(const GivingBack&) = delete;
  GivingBack(GivingBack&&) = delete;
  GivingBack& operator=(GivingBack&&) = delete;
  ~GivingBack() { state().giving_back.fetch_sub(1); }
};

// Whether every restore_terminal() is done, waiting for as long as one takes.
bool give_backs_done() {
  for (std::chrono::milliseconds waited{0}; state().giving_back.load() != 0; ++waited) {
    if (waited >= TURN_WAIT) {
      return false;
    }
    wait_a_millisecond();
  }
  return true;
}

// What is left of a time from when it was given; FOREVER stays so.
class TimeLeft {
 public:
  explicit TimeLeft(std::chrono::milliseconds most) : most_(most) {}

  [[nodiscard]] std::chrono::milliseconds operator()() const {
    if (most_ == FOREVER) {
      return FOREVER;
    }
    return most_ - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::chrono::milliseconds most_;
  Clock::time_point start_ = Clock::now();
};

// Writes all of `bytes`, waiting where a stop request wakes the wait, at most
// `most` in all: Stopped where a stop request came, or the bytes were held
// up that long.
TerminalWrite write_all(std::string_view bytes, std::chrono::milliseconds most) {
  const TimeLeft time_left(most);
  while (!bytes.empty()) {
    const auto left = time_left();
    if (left.count() <= 0 || !platform::wait_for_room(left)) {
      return {Written::Stopped, {}};
    }
    if (auto ended = platform::write_once(bytes)) {
      return std::move(*ended);
    }
  }
  return {};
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
  state().cut.store(false);
  state().entered.store(true);
  state().on_screen.store(true);
  platform::put_drawing_modes();
  TerminalWrite entered = write_all(ENTER_SCREEN, FOREVER);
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

namespace {

// The keys of the view, as less, htop and mpv have them; every other key is
// left alone.
std::optional<TerminalEvent> event_of_key(char32_t key) {
  switch (key) {
    case U' ': return TerminalEvent::Pause;
    case U'q':
    case U'Q': return TerminalEvent::Quit;
    case U'+':
    case U']': return TerminalEvent::Faster;
    case U'-':
    case U'[': return TerminalEvent::Slower;
    case U'.': return TerminalEvent::Step;
    case U'?': return TerminalEvent::Keys;
    default: return std::nullopt;
  }
}

// Skips the rest of what a key such as an arrow or F1 sends after its escape
// (ESC [ A, ESC O P), so that its '[' is not taken for a key of the view's,
// and the key after a lone escape, as Alt and a key send it.
void skip_escape_sequence() {
  const auto introducer = platform::next_input();
  if (!introducer || (introducer->key != U'[' && introducer->key != U'O')) {
    return;
  }
  const bool control_sequence = introducer->key == U'[';
  // A control sequence ends in a byte from @ to ~, one of SS3 with its one byte.
  for (;;) {
    const auto next = platform::next_input();
    if (!next || !control_sequence || (next->key >= U'@' && next->key <= U'~')) {
      return;
    }
  }
}

}  // namespace

std::optional<TerminalEvent> TerminalScreen::next_key() const {
  while (owner_) {
    const auto input = platform::next_input();
    if (!input) {
      break;
    }
    if (input->resized) {
      return TerminalEvent::Resized;
    }
    if (input->key == U'\x1b') {
      skip_escape_sequence();
    } else if (const auto event = event_of_key(input->key)) {
      return event;
    }
  }
  return std::nullopt;
}

TerminalWrite TerminalScreen::write(std::string_view bytes, std::chrono::milliseconds most) const {
  if (!owner_) {
    return {Written::Failed, "the terminal has been given back"};
  }
  const TimeLeft time_left(most);
  while (!bytes.empty()) {
    const auto left = time_left();
    if (left.count() <= 0) {
      return {.written = Written::Out, .failure = {}, .held_back = true};
    }
    if (!platform::wait_for_room(left)) {
      return {Written::Stopped, {}};
    }
    const Turn turn(TURN_WAIT);
    // Given back meanwhile, for Ctrl-Z or at an end, or cut short for the
    // end: nothing more of it.
    if (!turn.held() || !state().on_screen.load() || state().cut.load()) {
      return {};
    }
    if (auto ended = platform::write_once(bytes)) {
      return std::move(*ended);
    }
  }
  return {};
}

void TerminalScreen::cut_writes_short() const {
  if (owner_) {
    state().cut.store(true);
    platform::cut_room_waits();
  }
}

void TerminalScreen::wait_for_event() const {
  if (owner_) {
    platform::wait_for_input();
  }
}

TerminalWrite TerminalScreen::leave() {
  if (!std::exchange(owner_, false)) {
    return {};
  }
  bool on_screen = false;
  {
    // From here on neither a frame nor the stop thread writes.
    const Turn turn(TURN_WAIT);
    state().entered.store(false);
    on_screen = state().on_screen.exchange(false);
  }
  // No frame writes any more: the bytes that give the terminal back wait for
  // room.
  platform::allow_room_waits();
  TerminalWrite left;
  if (on_screen) {
    left = write_all(LEAVE_SCREEN, HELD_LEAVE_WAIT);
    if (left.written == Written::Out) {
      platform::put_saved_modes();
    } else {
      give_back(STOPPED_LEAVE_WAIT);
    }
  }
  // A restore_terminal() that went ahead without its turn may still be
  // giving the terminal back: what it uses is let go once it is done, and
  // kept for the rest of the process where it is not.
  if (give_backs_done()) {
    platform::release();
  }
  return left;
}

void restore_terminal() {
  // Counted before it looks at the screen, so that a leave() that gave the
  // screen back meanwhile waits for it.
  const GivingBack counted;
  const Turn turn(GIVE_BACK_TURN_WAIT);
  if (state().on_screen.exchange(false)) {
    give_back(RESTORE_WAIT);
  }
}

// Only in its turn: without it, it could take the terminal over again after
// a leave() gave it back.
void resume_terminal() {
  const Turn turn(GIVE_BACK_TURN_WAIT);
  if (turn.held() && state().entered.load()) {
    platform::put_drawing_modes();
    platform::write_within(ENTER_SCREEN, RESTORE_WAIT);
    state().on_screen.store(true);
  }
}

void wake_event_wait() { platform::wake_input_wait(); }

}  // namespace hanoi
