// Where a run's tones sound around the listener, as the command line asks and
// the audio output does it.
#pragma once

#include <cstdint>

namespace hanoi {

inline constexpr std::uint32_t DEFAULT_VOLUME = 100;
inline constexpr std::uint32_t LOUDEST_VOLUME = 400;

struct SoundStage {
  // Each tone at the peg its disc lands on (audio/listener.hpp), rather than
  // every tone at the origin.
  bool spatial = false;
  // The device asked for HRTF, a binaural mix for headphones, rather than left
  // to decide for itself.
  bool hrtf = false;
  // The level of every tone, in per cent of its own: 100 leaves it as it is,
  // 0 is silence.
  std::uint32_t volume = DEFAULT_VOLUME;

  friend bool operator==(const SoundStage&, const SoundStage&) = default;
};

}  // namespace hanoi
