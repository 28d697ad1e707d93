// What one frame of the terminal view costs: drawing it from the pegs, and
// the bytes of its difference from the frame of the move before, as a run
// makes them once a move; and in a run's view on a pseudo-terminal, what a
// tone's start costs the main thread, and how long its frame takes to reach
// the terminal.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "pace.hpp"
#include "tower_moves.hpp"
#include "view/frame.hpp"
#include "view/run_view.hpp"
#include "view/screen_writer.hpp"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds MOVE{hanoi::MOVE_MS};

hanoi::WindowSize window_of(const benchmark::State& state) {
  return {static_cast<std::uint16_t>(state.range(0)), static_cast<std::uint16_t>(state.range(1))};
}

hanoi::Frame frame_of(const hanoi::PegState& pegs, hanoi::WindowSize window) {
  return hanoi::draw_frame(pegs, {MOVE * 10, hanoi::time_of_moves_left(pegs, MOVE)}, window, {});
}

// The pegs of 20 discs after the next move of the run, from the first again
// after the last.
class Run {
 public:
  const hanoi::PegState& next() {
    std::optional<hanoi::Move> move = moves_.next();
    if (!move) {
      *this = Run();
      move = moves_.next();
    }
    pegs_.make(*move);
    return pegs_;
  }

 private:
  hanoi::PegState pegs_{20};
  hanoi::TowerMoves moves_{20, 1, 3, 1};
};

// 20 discs, the moves of the run one after the other.
void BM_DrawFrame(benchmark::State& state) {
  const hanoi::WindowSize window = window_of(state);
  Run run;
  for (auto _ : state) {
    const hanoi::PegState& pegs = run.next();
    auto frame = frame_of(pegs, window);
    benchmark::DoNotOptimize(frame);
  }
}
// And in the largest window a terminal can say, drawn in its top left part.
BENCHMARK(BM_DrawFrame)->Args({80, 24})->Args({200, 60})->Args({65535, 65535})->Unit(benchmark::kMicrosecond);

// The difference of each move's frame from the one before.
void BM_DiffFrame(benchmark::State& state) {
  const hanoi::WindowSize window = window_of(state);
  Run run;
  hanoi::ScreenWriter writer;
  static_cast<void>(writer.update(frame_of(hanoi::PegState(20), window)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const hanoi::Frame frame = frame_of(run.next(), window);
    state.ResumeTiming();
    bytes += writer.update(frame).size();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DiffFrame)->Args({80, 24})->Args({200, 60})->Unit(benchmark::kMicrosecond);

// The whole frame, as after a resize.
void BM_WholeFrame(benchmark::State& state) {
  const hanoi::WindowSize window = window_of(state);
  const hanoi::Frame frame = frame_of(hanoi::PegState(20, 5), window);
  hanoi::ScreenWriter writer;
  for (auto _ : state) {
    writer.redraw_all();
    benchmark::DoNotOptimize(writer.update(frame).size());
  }
}
BENCHMARK(BM_WholeFrame)->Args({80, 24})->Args({200, 60})->Unit(benchmark::kMicrosecond);

// The pegs after any move, worked out at once, as for a start after K moves.
void BM_PegStateAtOnce(benchmark::State& state) {
  std::uint64_t moves = 0x123456789ABCDEFULL;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hanoi::PegState(4294967295U, moves++));
  }
}
BENCHMARK(BM_PegStateAtOnce);

// A run's view of 20 discs on a pseudo-terminal of 80x24 that the bench
// reads: taken over with the pseudo-terminal as standard output and nothing
// on standard input, which are the bench's own again afterwards.
class ViewOnAPseudoTerminal {
 public:
  ViewOnAPseudoTerminal() {
    winsize window{.ws_row = 24, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &window) != 0) {
      throw std::runtime_error("cannot open a pseudo-terminal");
    }
    const int output = dup(STDOUT_FILENO);
    const int input = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(slave_, STDOUT_FILENO);
    dup2(nothing, STDIN_FILENO);
    view_ = hanoi::RunView::open(20, {}, {});
    dup2(output, STDOUT_FILENO);
    dup2(input, STDIN_FILENO);
    for (const int fd : {output, input, nothing}) {
      close(fd);
    }
    if (!view_) {
      throw std::runtime_error("the view does not draw on the pseudo-terminal");
    }
    drain();
  }
  ViewOnAPseudoTerminal(const ViewOnAPseudoTerminal&) = delete;
  ViewOnAPseudoTerminal& operator=(const ViewOnAPseudoTerminal&) = delete;
  ~ViewOnAPseudoTerminal() {
    static_cast<void>(view_->leave());
    drain();
    close(master_);
    close(slave_);
  }

  [[nodiscard]] hanoi::RunView& view() { return *view_; }

  // Waits for the first byte of the next frame.
  void wait_for_bytes() const {
    pollfd ready{master_, POLLIN, 0};
    poll(&ready, 1, -1);
  }
  // Reads what has come, until nothing more comes for a millisecond.
  void drain() const {
    std::array<char, 65'536> bytes{};
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 1) > 0 && read(master_, bytes.data(), bytes.size()) > 0) {
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<hanoi::RunView> view_;
};

// Times each tone's start in a run's view, as the main thread tells the
// view of it: until the main thread may go on, or until the first byte of
// the tone's frame is on the terminal.
void time_tone_starts(benchmark::State& state, bool until_on_the_terminal) {
  ViewOnAPseudoTerminal terminal;
  hanoi::TowerMoves moves(20, 1, 3, 1);
  std::int64_t gone = 0;
  for (auto _ : state) {
    const hanoi::Move move = moves.next().value_or(hanoi::Move{});
    const auto start = std::chrono::steady_clock::now();
    terminal.view().tone_starts(move, MOVE * gone++);
    if (until_on_the_terminal) {
      terminal.wait_for_bytes();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    terminal.wait_for_bytes();
    terminal.drain();
  }
}

// From a tone's start to the first byte of its frame on the terminal: the
// view's thread woken, the frame drawn, its difference made and written.
void BM_FrameOfAToneOnTheTerminal(benchmark::State& state) { time_tone_starts(state, true); }
BENCHMARK(BM_FrameOfAToneOnTheTerminal)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

// What a tone's start costs the main thread, whose waits are the beat.
void BM_ToneStartOnTheMainThread(benchmark::State& state) { time_tone_starts(state, false); }
BENCHMARK(BM_ToneStartOnTheMainThread)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
