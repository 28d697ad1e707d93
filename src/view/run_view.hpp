// The run drawn in the terminal as it plays: the terminal taken over
// (terminal.hpp), and the pegs drawn as each tone starts, on its beat.
//
// The frames are drawn and written by a thread of the view's own. The main
// thread, whose waits are the run's beat, only hands the view each move as
// its tone starts (a lock, a move of the pegs and a wake-up, a microsecond
// or so), so that a terminal that takes its bytes slowly or not at all (a
// slow link, output stopped with Ctrl-S) holds back the frames alone, never
// a tone or a stop. Where frames come faster than the terminal takes them,
// the view draws the latest one. The view's thread also reads the keys
// (space pauses, + and - change the pace, . plays one move while paused, ?
// shows the keys, q ends the run) and draws the frame again at once at a new
// size, or whole after Ctrl-Z and fg, which the stop thread reports.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console.hpp"
#include "pace.hpp"
#include "tower_moves.hpp"
#include "view/frame.hpp"
#include "view/peg_state.hpp"
#include "view/screen_writer.hpp"
#include "view/terminal.hpp"

namespace hanoi {

class RunView {
 public:
  // The view of a run of the moves `moves` of a tower of `discs` discs from
  // peg 1 to peg 3 at `pace`, its first frame drawn, the tower as it stands
  // before the first of them; nothing where standard output is no terminal that
  // takes sequences, or the terminal cannot be taken over: the run then
  // prints its lines as ever. Keys are read where standard input is the
  // terminal, in its foreground. Throws std::system_error where the view's
  // thread cannot be made.
  [[nodiscard]] static std::unique_ptr<RunView> open(std::uint32_t discs, MoveRange moves, Pace pace);

  // `reads_keys`: the terminal's keys are read, and the frame shows them.
  RunView(TerminalScreen screen, std::uint32_t discs, MoveRange moves, Pace pace, FrameStyle style,
          bool reads_keys);
  RunView(const RunView&) = delete;
  RunView& operator=(const RunView&) = delete;
  RunView(RunView&&) = delete;
  RunView& operator=(RunView&&) = delete;
  // Leaves, as leave() does.
  ~RunView();

  // On the main thread, as the tone of `move`, the run's next, starts on its
  // beat, `gone` into the run: the pegs after that move, drawn by the view's
  // thread at once.
  void tone_starts(const Move& move, std::chrono::milliseconds gone);

  // On the main thread, before each move: holds the run there while it is
  // paused, until space goes on, . lets one move through, or a stop request
  // comes, and says whether it did. The run's clock does not pass meanwhile.
  [[nodiscard]] bool hold_while_paused();

  // On the main thread, before each move: the pace that + and - have set
  // since the last move, if they have.
  [[nodiscard]] std::optional<Pace> new_pace();

  // How the frames went out: Out, or Failed once one could not be written.
  [[nodiscard]] Written written() const;

  // Gives the terminal back, once the view's thread has ended, and then says
  // on standard error, on the normal screen, why a frame could not be
  // written, where one could not. Failed where a frame or the bytes that
  // give the terminal back could not be written. Only the first call does
  // anything.
  Written leave();

 private:
  // What the frames are drawn from, which the main thread changes.
  struct Shown {
    PegState pegs;
    RunTimes times;
    bool leaving = false;
  };

  // The view's thread: draws whenever something changed, until it leaves.
  void draw_until_left();
  // Takes the keys and the changes of size that came.
  void take_events();
  // Draws the frame of `shown` and writes what changed, waiting at most
  // `most` for the terminal to take it, else drawing the next frame whole;
  // false where the view is to draw no more (a stop request, a write that
  // failed).
  bool draw(const Shown& shown, std::chrono::milliseconds most = std::chrono::milliseconds::max());
  // On the view's thread: the pace from the next move on, and in the frame
  // at once.
  void change_pace(Pace pace);
  // The times after the move that `pegs` stand after, `gone` into the run.
  [[nodiscard]] RunTimes times_after(const PegState& pegs, std::chrono::milliseconds gone) const;

  TerminalScreen screen_;
  std::uint64_t last_move_;
  FrameStyle style_;
  bool reads_keys_;
  ScreenWriter writer_;  // the view's thread's, once it runs
  mutable std::mutex mutex_;
  Shown shown_;
  std::optional<std::string> failure_;  // why a frame could not be written
  std::atomic<bool> paused_{false};
  std::atomic<bool> step_{false};  // . while paused: one move may go
  std::atomic<std::uint32_t> move_ms_;     // the pace, as + and - set it
  std::atomic<bool> pace_changed_{false};
  std::atomic<bool> keys_shown_{false};
  std::atomic<bool> failed_{false};
  bool left_ = false;
  std::thread thread_;
};

}  // namespace hanoi
