// What a recording of the program holds: its tones, where each one sounds,
// for how long and at what pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hanoi::testing {

// A sound file read whole, its channels summed into one, and each apart.
struct Recording {
  std::vector<float> samples;
  double rate = 0.0;  // frames per second
  std::vector<std::vector<float>> channels{};  // left first, then right
};

// Reads a sound file through libsndfile; throws std::runtime_error when it cannot.
Recording read_recording(const std::string& path);

// Raw samples as a sound server's recorder writes them without a header:
// signed 16-bit little-endian, `channels` interleaved, `rate` frames a second.
// Scaled and summed as read_recording does; a partial frame at the end is
// left out.
Recording raw_s16le_recording(std::string_view bytes, std::size_t channels, double rate);

// One stretch of sound between two silences.
struct Tone {
  double start = 0.0;      // seconds from the start of the recording
  double length = 0.0;     // seconds
  double frequency = 0.0;  // hertz
  // The tone's loudest sample in its last half-period, as a share of its
  // loudest of all: a tone that fades out ends near 0, one cut off near 1.
  double end_level = 0.0;
};

// The tones, in order. A tone is a stretch where the signal rises above a
// hundredth of the recording's peak, ended by 5 ms below it; its pitch comes
// from the interpolated times of its rising zero crossings.
std::vector<Tone> find_tones(const Recording& recording);

// The loudest of samples [begin, end), of those there are.
float peak_of(const std::vector<float>& samples, std::size_t begin = 0, std::size_t end = SIZE_MAX);

// How loud a tone is in each channel of its recording: the root mean square
// of its samples there, from its start over its length.
struct Balance {
  double left = 0.0;
  double right = 0.0;
};
Balance balance_of(const Recording& recording, const Tone& tone);

// The time from each tone's start to the next one's, in seconds: one fewer
// than the tones.
std::vector<double> onset_intervals(const std::vector<Tone>& tones);

// The mean of some values and their standard deviation about it, as of a
// whole population: the intervals of a run are all there are.
struct Spread {
  double mean = 0.0;
  double deviation = 0.0;
};
Spread spread_of(const std::vector<double>& values);

// Whether a tone stops instead of fading out, which is heard as a click. The
// program's tones fade over their last eighth, so a whole one of 250 Hz or
// more ends at an eighth of its peak or less; one cut off 4 ms or more before
// its end keeps over a quarter.
bool ends_abruptly(const Tone& tone);

// What is wrong with the header of the WAV file at `path`, or nothing when the
// sizes it gives, of the RIFF chunk and of its data chunk, reach exactly to
// the end of the file, as OpenAL Soft's wave writer leaves them once it has
// been closed.
std::optional<std::string> wave_header_fault(const std::string& path);

}  // namespace hanoi::testing
