// Where a run's tones sound around the listener, as the command line asks and
// the audio output does it.
#pragma once

namespace hanoi {

struct SoundStage {
  // Each tone at the peg its disc lands on (audio/listener.hpp), rather than
  // every tone at the origin.
  bool spatial = false;
  // The device asked for HRTF, a binaural mix for headphones, rather than left
  // to decide for itself.
  bool hrtf = false;

  friend bool operator==(const SoundStage&, const SoundStage&) = default;
};

}  // namespace hanoi
