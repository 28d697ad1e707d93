// What one move's tone costs to compute: the pitch and the 5,500 samples of a
// 125 ms tone, as the run makes them before every move.

#include <benchmark/benchmark.h>

#include "puzzle.hpp"
#include "tones.hpp"

namespace {

void BM_ToneSamples(benchmark::State& state) {
  const float frequency = hanoi::note_frequency(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    auto samples = hanoi::tone_samples(frequency, hanoi::TONE_MS);
    benchmark::DoNotOptimize(samples.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 5'500);
}
BENCHMARK(BM_ToneSamples)->Arg(1)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_NoteFrequency(benchmark::State& state) {
  std::uint32_t note = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hanoi::note_frequency(++note));
  }
}
BENCHMARK(BM_NoteFrequency);

}  // namespace
