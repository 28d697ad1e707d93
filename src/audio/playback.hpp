// One tone through OpenAL: its source and buffer, made, filled, placed and
// played, and what the device says of them while it plays. The outputs
// (live_output.hpp, render_output.hpp) time the tones; this only sounds them.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "tones.hpp"

namespace hanoi {

// The rate declared to OpenAL for every tone's samples. The tones are
// synthesised at SYNTH_RATE (44,000) but declared at 44,100, so each plays
// 0.23% short and sharp: 124.7 ms for 125. That is how the program sounds,
// and the two rates stay apart on purpose.
inline constexpr std::int32_t BUFFER_RATE = 44'100;

class AudioBuffer;  // playback.cpp

// The OpenAL source of one tone, deleted when it goes, and with it the only
// reference to its buffer, so a buffer never goes while a source has it.
class AudioSource {
 public:
  AudioSource(AudioContext context, ALuint name) : context_(std::move(context)), name_(name) {}
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;
  AudioSource(AudioSource&&) = delete;
  AudioSource& operator=(AudioSource&&) = delete;
  ~AudioSource();

  [[nodiscard]] const AudioContext& context() const { return context_; }
  [[nodiscard]] ALuint name() const { return name_; }
  void hold(std::shared_ptr<const AudioBuffer> buffer);

 private:
  std::shared_ptr<const AudioBuffer> buffer_;  // declared first, released last
  AudioContext context_;
  ALuint name_;
};

// A fresh source of `context`. The test of the AL error after it also
// reports an error left by the tone before, whose other calls are not tested.
[[nodiscard]] std::expected<std::unique_ptr<AudioSource>, AudioError> create_source(const AudioContext& context);

// Gives `source` a buffer of `samples` at BUFFER_RATE, stands it at the peg
// `place` where there is one (peg_place), and plays it.
[[nodiscard]] std::expected<void, AudioError> play_samples(AudioSource& source, std::vector<std::int16_t> samples,
                                                           const std::optional<Peg>& place);

// Starts `tone` on a fresh source and buffer of `context` at once, with the
// samples of its pace (move_tone_samples): both go as the source goes. Fails
// when the source or the buffer cannot be made.
[[nodiscard]] std::expected<std::unique_ptr<AudioSource>, AudioError> start_tone(const AudioContext& context,
                                                                                 const Tone& tone);

// Moves the playing `source` on by `frames` of its device, from its start.
void skip(const AudioSource& source, std::int64_t frames);

// Whether the device says it has gone, as it does when its sound server went
// away. OpenAL raises no error then: its sources just stay silent. A device
// that cannot tell, or a query that fails, counts as there.
[[nodiscard]] bool device_lost(const AudioContext& context);

}  // namespace hanoi
