// What one frame of the terminal view costs: drawing it from the pegs, and
// the bytes of its difference from the frame of the move before, as a run
// makes them once a move.

#include <benchmark/benchmark.h>

#include "view/frame.hpp"
#include "view/screen_writer.hpp"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds MOVE{166};

hanoi::WindowSize window_of(const benchmark::State& state) {
  return {static_cast<std::uint16_t>(state.range(0)), static_cast<std::uint16_t>(state.range(1))};
}

hanoi::Frame frame_of(const hanoi::PegState& pegs, hanoi::WindowSize window) {
  return hanoi::draw_frame(pegs, {MOVE * 10, hanoi::time_of_moves_left(pegs, MOVE)}, window, {});
}

// 20 discs, the moves of the run one after the other.
void BM_DrawFrame(benchmark::State& state) {
  const hanoi::WindowSize window = window_of(state);
  hanoi::PegState pegs(20);
  for (auto _ : state) {
    if (!pegs.advance()) {
      pegs = hanoi::PegState(20);
    }
    auto frame = frame_of(pegs, window);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_DrawFrame)->Args({80, 24})->Args({200, 60})->Unit(benchmark::kMicrosecond);

// The difference of each move's frame from the one before.
void BM_DiffFrame(benchmark::State& state) {
  const hanoi::WindowSize window = window_of(state);
  hanoi::PegState pegs(20);
  hanoi::ScreenWriter writer;
  static_cast<void>(writer.update(frame_of(pegs, window)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pegs.advance();
    const hanoi::Frame frame = frame_of(pegs, window);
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

}  // namespace
