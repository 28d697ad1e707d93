// What the pace (pace.hpp) and the rates of the tones (tones.hpp,
// audio/playback.hpp) and of the files (audio/sound_file.hpp) make of a run,
// as a test counts or hears it.
#pragma once

#include <cstdint>

#include "audio/playback.hpp"
#include "audio/sound_file.hpp"
#include "pace.hpp"
#include "tones.hpp"

namespace hanoi::testing {

// The samples of every move's tone, counted at SYNTH_RATE.
inline constexpr std::uint32_t TONE_SAMPLES = TONE_MS * SYNTH_RATE / 1'000;

// How long a tone sounds: its samples at the rate that OpenAL is told, which
// plays them a little short (124.7 ms of 125).
inline constexpr double TONE_SECONDS = static_cast<double>(TONE_SAMPLES) / BUFFER_RATE;

// How much sharp a tone sounds for it: the rate told over the rate counted.
inline constexpr double SHARP = static_cast<double>(BUFFER_RATE) / SYNTH_RATE;

// A move, its tone and the gap after it, and the gap alone, in seconds.
inline constexpr double MOVE_SECONDS = MOVE_MS / 1'000.0;
inline constexpr double GAP_SECONDS = GAP_MS / 1'000.0;

// The frames of `moves` moves, a tone and its gap each, in a file at `rate`:
// where the next move's tone begins, as the run's clock places it.
[[nodiscard]] constexpr std::uint64_t frames_of_moves(std::uint64_t moves, std::int32_t rate = FILE_RATE) {
  return frame_at(MOVE_MS * moves, rate);
}

// The bytes of `moves` moves as a 16-bit stereo file holds its samples.
[[nodiscard]] constexpr std::uint64_t sixteen_bit_stereo_bytes(std::uint64_t moves) {
  return frames_of_moves(moves) * static_cast<std::uint64_t>(FILE_CHANNELS) * sizeof(std::int16_t);
}

}  // namespace hanoi::testing
