// The audio output of a render: a loopback device, which mixes into the
// program's memory when asked instead of playing.
#pragma once

#include <cstdint>
#include <expected>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/sound_file.hpp"

namespace hanoi {

// A loopback device's output, and the samples that it mixes.
struct LoopbackAudio {
  AudioContext audio;
  SampleType mixed;
};

// As open_audio, the device lines included, but on a loopback device that
// mixes stereo at `rate` frames a second into memory when asked, for a
// file, instead of playing, with HRTF as `hrtf` asks: floats where the
// device offers them, and otherwise the file's `samples`. LoadFailure where
// the library offers no ALC_SOFT_loopback, BadValue where the device can mix
// neither.
[[nodiscard]] std::expected<LoopbackAudio, AudioError> open_loopback_audio(const DeviceLineWriter& write_line,
                                                                           SampleType samples, std::int32_t rate,
                                                                           Hrtf hrtf = Hrtf::DeviceDecides);

// Another loopback device from the library that `loopback` was opened on,
// with no device lines, mixing `mixed` samples at `rate` with HRTF as `hrtf`
// asks, and its listener placed: one for each part of a render that is mixed
// apart from the rest.
[[nodiscard]] std::expected<AudioContext, AudioError> open_loopback_beside(const AudioContext& loopback,
                                                                           SampleType mixed, std::int32_t rate,
                                                                           Hrtf hrtf);

}  // namespace hanoi
