/*
 * Turns recorded sound into figures that the tests can compare. Samples decoded by libsndfile or
 * from raw 16-bit bytes both pass through recording_of into a Recording; find_tones cuts its
 * summed signal into stretches of sound and measures the pitch and end level of each. Its tones
 * then feed balance_of, ends_abruptly and onset_intervals, whose result spread_of can sum up.
 * wave_header_fault stands apart: it checks sizes in a file's own bytes, without libsndfile. No
 * state is kept between calls.
 */
#include "wave/recording.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/scratch_folder.hpp"

namespace hanoi::testing {

namespace {

constexpr double LEVEL_OF_SOUND = 0.01;  // of the peak
constexpr double SILENCE_BETWEEN_TONES = 0.005;  // seconds
constexpr double ABRUPT_END_LEVEL = 0.25;  // of the tone's peak
constexpr float FULL_SCALE = 32'768.0F;  // as libsndfile scales 16-bit samples

// Deleter for the unique_ptr in read_recording, so that the file is closed on every way out,
// exceptions included.
struct CloseSoundFile {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// The pitch of samples [begin, end) from its rising zero crossings, each
// placed between its two samples by linear interpolation.
double pitch_of(const std::vector<float>& samples, std::size_t begin, std::size_t end, double rate) {
  std::vector<double> crossings;
  for (std::size_t i = begin; i + 1 < end; ++i) {
    const double before = samples[i];
    const double after = samples[i + 1];
    // A sample of exactly zero ends a crossing but cannot begin one, so it is counted once, and
    // the divisor below is never zero.
    if (before < 0.0 && after >= 0.0) {
      // From -0.25 to 0.75 the crossing lies at i + 0.25.
      crossings.push_back(static_cast<double>(i) + before / (before - after));
    }
  }
  // One period needs two crossings; the 0.0 tells end_level_of that there is no pitch.
  if (crossings.size() < 2) {
    return 0.0;
  }
  // Crossings at 10, 110 and 210 bound two periods: at 44,100 a second, 2 * 44,100 / 200 = 441 Hz.
  const double periods = static_cast<double>(crossings.size() - 1);
  return periods * rate / (crossings.back() - crossings.front());
}

// How loud samples [begin, end) still are in their last half-period, where a
// sine of `frequency` reaches its full swing once, against their peak. Without
// a pitch, the stretch is taken whole.
double end_level_of(const std::vector<float>& samples, std::size_t begin, std::size_t end, double frequency,
                    double rate) {
  const float peak = peak_of(samples, begin, end);
  if (peak == 0.0F) {
    return 0.0;
  }
  // Rounded up, so that the window is no shorter than a half-period: 50 samples for 441 Hz at
  // 44,100 a second.
  const auto half_period =
      frequency > 0.0 ? static_cast<std::size_t>(std::ceil(rate / (2.0 * frequency))) : end - begin;
  // The min keeps a stretch shorter than a half-period from reaching back before its begin.
  return peak_of(samples, end - std::min(half_period, end - begin), end) / peak;
}

// Frames of `channels` interleaved samples as a recording at `rate`: summed
// into one sample each, and each channel apart.
Recording recording_of(const std::vector<float>& frames, std::size_t channels, double rate) {
  // Channels are added, not averaged, so a summed sample can go beyond 1.0.
  Recording recording{std::vector<float>(frames.size() / channels), rate,
                      std::vector<std::vector<float>>(channels, std::vector<float>(frames.size() / channels))};
  for (std::size_t frame = 0; frame < recording.samples.size(); ++frame) {
    for (std::size_t channel = 0; channel < channels; ++channel) {
      const float sample = frames[frame * channels + channel];
      recording.samples[frame] += sample;
      recording.channels[channel][frame] = sample;
    }
  }
  return recording;
}

double root_mean_square(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
  // A range that runs past the recording is averaged over the samples it does have.
  end = std::min(end, samples.size());
  if (begin >= end) {
    return 0.0;
  }
  double squares = 0.0;
  for (std::size_t i = begin; i < end; ++i) {
    squares += static_cast<double>(samples[i]) * samples[i];
  }
  return std::sqrt(squares / static_cast<double>(end - begin));
}

}  // namespace

float peak_of(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
  float peak = 0.0F;
  for (std::size_t i = begin; i < end && i < samples.size(); ++i) {
    peak = std::max(peak, std::abs(samples[i]));
  }
  return peak;
}

Recording read_recording(const std::string& path) {
  // libsndfile expects a zeroed format field when it opens a file for reading.
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, CloseSoundFile> file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    // Without a handle, sf_strerror describes the failure of the last open.
    throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  const auto channels = static_cast<std::size_t>(info.channels);
  std::vector<float> frames(static_cast<std::size_t>(info.frames) * channels);
  const sf_count_t read = sf_readf_float(file.get(), frames.data(), info.frames);
  // Fewer frames may arrive than the header announced; the rest would otherwise count as silence
  // at the end.
  frames.resize(static_cast<std::size_t>(read) * channels);
  return recording_of(frames, channels, static_cast<double>(info.samplerate));
}

Recording raw_s16le_recording(std::string_view bytes, std::size_t channels, double rate) {
  // Dividing first drops a partial frame: 14 bytes in two channels give 3 frames, so 6 samples.
  std::vector<float> frames(bytes.size() / (2 * channels) * channels);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Through uint8_t, so that a byte of 0x80 or more is not sign-extended; bytes 00 80 become
    // 0x8000, and so -32,768.
    const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8U)));
    frames[i] = static_cast<float>(sample) / FULL_SCALE;
  }
  return recording_of(frames, channels, rate);
}

std::vector<Tone> find_tones(const Recording& recording) {
  const auto& samples = recording.samples;
  const double threshold = LEVEL_OF_SOUND * peak_of(samples, 0, samples.size());
  const auto longest_quiet = static_cast<std::size_t>(SILENCE_BETWEEN_TONES * recording.rate);

  // Each tone as the first and one past the last of its loud samples.
  std::vector<std::pair<std::size_t, std::size_t>> stretches;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // In a silent recording the threshold is 0, and the equality here passes over every sample.
    if (std::abs(samples[i]) <= threshold) {
      continue;
    }
    // Quiet samples also occur at each zero crossing within a tone, so only a longer quiet splits
    // it. At 44,100 a second the limit is 220 samples: 220 quiet ones still join, 221 start a new
    // tone.
    if (stretches.empty() || i - stretches.back().second > longest_quiet) {
      stretches.emplace_back(i, i + 1);
    } else {
      stretches.back().second = i + 1;
    }
  }

  std::vector<Tone> tones;
  for (const auto& [begin, end] : stretches) {
    // Measured first, since the end level's window depends on the pitch.
    const double frequency = pitch_of(samples, begin, end, recording.rate);
    tones.push_back({static_cast<double>(begin) / recording.rate,
                     static_cast<double>(end - begin) / recording.rate, frequency,
                     end_level_of(samples, begin, end, frequency, recording.rate)});
  }
  return tones;
}

Balance balance_of(const Recording& recording, const Tone& tone) {
  if (recording.channels.size() != 2) {
    return {};
  }
  // Rounding recovers the sample index that find_tones divided by the rate, where truncation could
  // fall one short.
  const auto begin = static_cast<std::size_t>(std::lround(tone.start * recording.rate));
  const auto end = begin + static_cast<std::size_t>(std::lround(tone.length * recording.rate));
  return {root_mean_square(recording.channels[0], begin, end), root_mean_square(recording.channels[1], begin, end)};
}

std::vector<double> onset_intervals(const std::vector<Tone>& tones) {
  std::vector<double> intervals;
  for (std::size_t i = 1; i < tones.size(); ++i) {
    intervals.push_back(tones[i].start - tones[i - 1].start);
  }
  return intervals;
}

Spread spread_of(const std::vector<double>& values) {
  if (values.empty()) {
    return {};
  }
  const auto count = static_cast<double>(values.size());
  double sum = 0.0;
  for (const double value : values) {
    sum += value;
  }
  const double mean = sum / count;
  double squares = 0.0;
  for (const double value : values) {
    squares += (value - mean) * (value - mean);
  }
  return {mean, std::sqrt(squares / count)};
}

bool ends_abruptly(const Tone& tone) { return tone.end_level > ABRUPT_END_LEVEL; }

namespace {

// Goes from the highest byte down: 24 08 00 00 gives 0x824, or 2,084. Reading past the end throws
// std::out_of_range.
std::uint32_t little_endian_32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t byte = 4; byte-- > 0;) {
    value = (value << 8U) | static_cast<unsigned char>(bytes.at(at + byte));
  }
  return value;
}

}  // namespace

std::optional<std::string> wave_header_fault(const std::string& path) {
  const std::string bytes = read_file(path);
  // The 12 bytes are the RIFF tag, its size and the form type; having them keeps the subtraction
  // of 8 below from wrapping.
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF") {
    return "no RIFF header in " + std::to_string(bytes.size()) + " bytes";
  }
  if (little_endian_32(bytes, 4) != bytes.size() - 8) {
    return "the RIFF chunk's size is " + std::to_string(little_endian_32(bytes, 4)) + ", the file's less 8 is " +
           std::to_string(bytes.size() - 8);
  }
  std::size_t chunk = 12;
  while (chunk + 8 <= bytes.size() && bytes.substr(chunk, 4) != "data") {
    const std::uint32_t size = little_endian_32(bytes, chunk + 4);
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
    chunk += 8 + size + (size & 1U);
  }
  // The loop stops at the data chunk or where no whole chunk header is left; this tells the two
  // apart.
  if (chunk + 8 > bytes.size()) {
    return "no data chunk";
  }
  if (little_endian_32(bytes, chunk + 4) != bytes.size() - chunk - 8) {
    return "the data chunk's size is " + std::to_string(little_endian_32(bytes, chunk + 4)) + ", what follows is " +
           std::to_string(bytes.size() - chunk - 8);
  }
  return std::nullopt;
}

}  // namespace hanoi::testing
