// Playing one tone through OpenAL.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/output.hpp"
#include "audio/render.hpp"
#include "pace.hpp"

namespace hanoi {

// The rate declared to OpenAL for every tone's samples. The tones are
// synthesised at SYNTH_RATE (44,000) but declared at 44,100, so each plays
// 0.23% short and sharp: 124.7 ms for 125. That is how the program sounds,
// and the two rates stay apart on purpose.
inline constexpr std::int32_t BUFFER_RATE = 44'100;

// Plays the sine tone of a move at `pace` (move_tone_samples), of `frequency`
// hertz, on a fresh source and buffer, then lets the run's clock pass the
// tone's share of the move and then the rest of the move, both counted from
// the tone's start. Where
// the tone plays on a beat, the device may still be mixing it then: its
// source and buffer stay until the next tone has sounded for its length, or
// until wait_for_play_out, or the output's release; otherwise both are
// deleted at once. Fails when the source or the buffer cannot be made, and
// with BadDevice when the device says it was lost during the tone, where it
// can tell, or when its output has stopped playing
// (LiveTiming::stopped_playing). A wait that ends the run (RunClock::wait_until) ends the tone
// early, with success, and deletes it. The tone plays on the output's
// device, its waits pass on the output's clock, and what listens to the
// output's tones hears of its start (RunOutput::tone_starts_at). On a render
// that mixes ahead (RunOutput::render_ahead) the tone is handed to it, to be
// mixed on a device of its own, and only the waits pass here.
[[nodiscard]] std::expected<void, AudioError> play_tone(RunOutput& output, float frequency, Pace pace);

// The source of a tone and, through it, its buffer.
class AudioSource;

// Starts `tone` on a fresh source and buffer of `context`, as play_tone does,
// and waits for nothing: both go as the last handle to them goes. Fails as
// play_tone does when the source or the buffer cannot be made.
[[nodiscard]] std::expected<std::shared_ptr<AudioSource>, AudioError> start_tone(const AudioContext& context,
                                                                                 const ToneToMix& tone);

// The longest that wait_for_play_out waits.
inline constexpr std::chrono::milliseconds MAX_PLAY_OUT{500};

// Waits until a live run's output has played what it was given: until the
// device has mixed the last tone whole, which then goes, and then as long as
// the longest latency it said while the tones played, at most MAX_PLAY_OUT,
// and not at all where the device cannot tell. Closing the device sooner
// would cut the last tone off on a sound server, which still holds 40 to 80
// ms of it after the gap. A stop request ends the wait.
void wait_for_play_out(RunOutput& output);

}  // namespace hanoi
