// A run of the real program heard through a sound server: its sink's
// monitor recorded while the program plays, and what a whole tone of a move
// sounds like there.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound_server/monitor_recorder.hpp"
#include "sound_server/sound_server.hpp"
#include "support/process.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {

// 5,500 samples declared at 44,100 a second, whatever rate the server mixes
// at, begun every 125 + 41 ms.
inline constexpr double TONE_SECONDS = 5'500.0 / 44'100.0;
inline constexpr double MOVE_SECONDS = 0.166;

struct HeardRun {
  ProcessResult program;
  std::vector<Tone> tones;  // as the first recorder heard them
  std::vector<std::vector<Tone>> heard;  // by each recorder, in the order of their latencies
};

// Runs the program with `discs` on the server while its sink's monitor is
// recorded, by one recorder at each of `latencies` at the same time.
HeardRun hear_run(const SoundServer& server, const std::string& discs,
                  const std::vector<std::chrono::milliseconds>& latencies = {SMALL_LATENCY});

// The tones, one line each, for a failure's message.
std::string describe(const std::vector<Tone>& tones);

// Expects the tone of a move of `disc`, pitched as the disc, as long as every
// tone and fading out at its end.
void expect_heard_whole(const Tone& tone, std::uint32_t disc);

// The disc of move `move` (from 1): one more than its trailing zero bits.
std::uint32_t disc_of_move(std::size_t move);

}  // namespace hanoi::testing
