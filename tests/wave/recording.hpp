// What a recording of the program holds: its tones, where each one sounds,
// for how long and at what pitch.
#pragma once

#include <string>
#include <vector>

namespace hanoi::testing {

// A sound file read whole, its channels summed into one.
struct Recording {
  std::vector<float> samples;
  double rate = 0.0;  // frames per second
};

// Reads a sound file through libsndfile; throws std::runtime_error when it cannot.
Recording read_recording(const std::string& path);

// One stretch of sound between two silences.
struct Tone {
  double start = 0.0;      // seconds from the start of the recording
  double length = 0.0;     // seconds
  double frequency = 0.0;  // hertz
};

// The tones, in order. A tone is a stretch where the signal rises above a
// hundredth of the recording's peak, ended by 5 ms below it; its pitch comes
// from the interpolated times of its rising zero crossings.
std::vector<Tone> find_tones(const Recording& recording);

}  // namespace hanoi::testing
