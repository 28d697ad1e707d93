#include "wave/recording.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>

namespace hanoi::testing {

namespace {

constexpr double LEVEL_OF_SOUND = 0.01;  // of the peak
constexpr double SILENCE_BETWEEN_TONES = 0.005;  // seconds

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
    if (before < 0.0 && after >= 0.0) {
      crossings.push_back(static_cast<double>(i) + before / (before - after));
    }
  }
  if (crossings.size() < 2) {
    return 0.0;
  }
  const double periods = static_cast<double>(crossings.size() - 1);
  return periods * rate / (crossings.back() - crossings.front());
}

}  // namespace

Recording read_recording(const std::string& path) {
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, CloseSoundFile> file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  const auto channels = static_cast<std::size_t>(info.channels);
  std::vector<float> frames(static_cast<std::size_t>(info.frames) * channels);
  const sf_count_t read = sf_readf_float(file.get(), frames.data(), info.frames);
  Recording recording{std::vector<float>(static_cast<std::size_t>(read)), static_cast<double>(info.samplerate)};
  for (std::size_t frame = 0; frame < recording.samples.size(); ++frame) {
    for (std::size_t channel = 0; channel < channels; ++channel) {
      recording.samples[frame] += frames[frame * channels + channel];
    }
  }
  return recording;
}

std::vector<Tone> find_tones(const Recording& recording) {
  const auto& samples = recording.samples;
  float peak = 0.0F;
  for (const float sample : samples) {
    peak = std::max(peak, std::abs(sample));
  }
  const double threshold = LEVEL_OF_SOUND * peak;
  const auto longest_quiet = static_cast<std::size_t>(SILENCE_BETWEEN_TONES * recording.rate);

  // Each tone as the first and one past the last of its loud samples.
  std::vector<std::pair<std::size_t, std::size_t>> stretches;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) <= threshold) {
      continue;
    }
    if (stretches.empty() || i - stretches.back().second > longest_quiet) {
      stretches.emplace_back(i, i + 1);
    } else {
      stretches.back().second = i + 1;
    }
  }

  std::vector<Tone> tones;
  for (const auto& [begin, end] : stretches) {
    tones.push_back({static_cast<double>(begin) / recording.rate,
                     static_cast<double>(end - begin) / recording.rate,
                     pitch_of(samples, begin, end, recording.rate)});
  }
  return tones;
}

}  // namespace hanoi::testing
