#include "view/run_view.hpp"

#include <utility>

#include "stop.hpp"
#include "waits.hpp"
#include "words.hpp"

namespace hanoi {

namespace {

using std::chrono::milliseconds;

// How often a held run looks whether it may go on: a stop request ends the
// look at once.
constexpr std::uint32_t HOLD_LOOK_MS = 10;
// How long the main thread waits for a terminal that takes no bytes (its
// output stopped with Ctrl-S) to take the first frame, before the run goes
// on and the view's thread draws the frames whole once it does.
constexpr milliseconds FIRST_FRAME_WAIT{100};

// Whether the next frame is to be drawn whole, as after Ctrl-Z and fg: set
// by the stop thread, and so process-wide, with nothing to destroy.
std::atomic<bool>& whole_frame_wanted() {
  static std::atomic<bool> wanted{false};
  return wanted;
}

// Once the process goes on after a stop: the terminal taken over again, and
// the whole frame drawn on it. Safe on the stop thread.
void take_terminal_back() {
  resume_terminal();
  whole_frame_wanted().store(true);
  wake_event_wait();
}

}  // namespace

std::unique_ptr<RunView> RunView::open(std::uint32_t discs, MoveRange moves, Pace pace) {
  const TerminalFacts facts = look_at_terminal();
  if (!facts.can_draw()) {
    return nullptr;
  }
  auto screen = TerminalScreen::enter(facts.input_is_terminal);
  if (!screen) {
    return nullptr;
  }
  return std::make_unique<RunView>(std::move(*screen), discs, moves, pace, facts.style(), facts.input_is_terminal);
}

RunView::RunView(TerminalScreen screen, std::uint32_t discs, MoveRange moves, Pace pace, FrameStyle style,
                 bool reads_keys)
    : screen_(std::move(screen)),
      last_move_(moves.last),
      style_(style),
      reads_keys_(reads_keys),
      shown_{PegState(discs, moves.made_before()), {}},
      move_ms_(pace.move_ms) {
  shown_.times = times_after(shown_.pegs, milliseconds(0));
  whole_frame_wanted().store(false);
  // The tower as it stands, before the first tone.
  if (draw(shown_, FIRST_FRAME_WAIT)) {
    thread_ = std::thread(&RunView::draw_until_left, this);
  }
  look_after_terminal({.give_back = restore_terminal, .take_over = take_terminal_back, .resized = wake_event_wait});
}

RunView::~RunView() { static_cast<void>(leave()); }

RunTimes RunView::times_after(const PegState& pegs, milliseconds gone) const {
  const milliseconds per_move(move_ms_.load());
  return {.gone = gone, .left = time_of_moves_left(pegs, per_move, last_move_), .pace = per_move};
}

void RunView::tone_starts(const Move& move, milliseconds gone) {
  {
    const std::lock_guard lock(mutex_);
    shown_.pegs.make(move);
    shown_.times = times_after(shown_.pegs, gone);
  }
  wake_event_wait();
}

bool RunView::hold_while_paused() {
  if (!paused_.load()) {
    return false;
  }
  while (paused_.load() && !step_.exchange(false) && sleep_unless_stopped(HOLD_LOOK_MS)) {
  }
  return true;
}

std::optional<Pace> RunView::new_pace() {
  if (!pace_changed_.exchange(false)) {
    return std::nullopt;
  }
  return Pace{move_ms_.load()};
}

void RunView::change_pace(Pace pace) {
  move_ms_.store(pace.move_ms);
  pace_changed_.store(true);
  const std::lock_guard lock(mutex_);
  shown_.times = times_after(shown_.pegs, shown_.times.gone);
}

Written RunView::written() const { return failed_.load() ? Written::Failed : Written::Out; }

Written RunView::leave() {
  if (std::exchange(left_, true)) {
    return written();
  }
  {
    const std::lock_guard lock(mutex_);
    shown_.leaving = true;
  }
  wake_event_wait();
  // A frame that the terminal does not take is dropped.
  screen_.cut_writes_short();
  if (thread_.joinable()) {
    thread_.join();
  }
  const TerminalWrite left = screen_.leave();
  look_after_terminal({});
  if (left.written == Written::Failed && !failure_) {
    failure_ = left.failure;
    failed_.store(true);
  }
  if (failure_) {
    report_unwritable_terminal(*failure_);
  }
  return written();
}

void RunView::take_events() {
  for (;;) {
    const std::optional<TerminalEvent> event = screen_.next_event();
    if (!event) {
      break;
    }
    switch (*event) {
      case TerminalEvent::Pause: paused_.store(!paused_.load()); break;
      case TerminalEvent::Quit: request_quit(); break;
      case TerminalEvent::Faster: change_pace(Pace{move_ms_.load()}.faster()); break;
      case TerminalEvent::Slower: change_pace(Pace{move_ms_.load()}.slower()); break;
      case TerminalEvent::Step: step_.store(paused_.load()); break;
      case TerminalEvent::Keys: keys_shown_.store(!keys_shown_.load()); break;
      // The frame at the new size is drawn whole by the writer.
      case TerminalEvent::Resized: break;
    }
  }
  if (whole_frame_wanted().exchange(false)) {
    writer_.redraw_all();
  }
}

bool RunView::draw(const Shown& shown, milliseconds most) {
  RunTimes times = shown.times;
  times.paused = paused_.load();
  const KeysShown keys = !reads_keys_ ? KeysShown::None : keys_shown_.load() ? KeysShown::All : KeysShown::Hint;
  const std::string& bytes = writer_.update(draw_frame(shown.pegs, times, screen_.size(), style_, keys));
  if (bytes.empty()) {
    return true;
  }
  TerminalWrite sent = screen_.write(bytes, most);
  if (sent.held_back) {
    writer_.redraw_all();
  }
  if (sent.written == Written::Failed) {
    const std::lock_guard lock(mutex_);
    failure_ = std::move(sent.failure);
    failed_.store(true);
  }
  return sent.written == Written::Out;
}

void RunView::draw_until_left() {
  for (;;) {
    take_events();
    Shown now{PegState(0), {}};
    {
      const std::lock_guard lock(mutex_);
      if (shown_.leaving) {
        return;
      }
      now = shown_;
    }
    if (!draw(now)) {
      return;
    }
    screen_.wait_for_event();
  }
}

}  // namespace hanoi
