// Playing one tone through OpenAL.
#pragma once

#include <cstdint>
#include <expected>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"

namespace hanoi {

// The rate declared to OpenAL for every tone's samples. The tones are
// synthesised at SYNTH_RATE (44,000) but declared at 44,100, so each plays
// 0.23% short and sharp: 124.7 ms for 125. That is how the program has always
// sounded, and the two rates stay apart on purpose.
inline constexpr std::int32_t BUFFER_RATE = 44'100;

// Plays a sine tone of `frequency` hertz and `duration` milliseconds on a fresh
// source and buffer, then waits `duration` and a gap of `duration` / 3
// milliseconds before both are deleted again. Fails when the source or the
// buffer cannot be made. A stop request (stop.hpp) cuts the waits short and
// is left pending.
[[nodiscard]] std::expected<void, AudioError> play_tone(const AudioContext& context, float frequency,
                                                        std::uint32_t duration);

}  // namespace hanoi
