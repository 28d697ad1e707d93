#include "tones.hpp"

#include <math.h>  // NOLINT(modernize-deprecated-headers): ::sinf, the C library's own

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace hanoi {

namespace {

constexpr std::uint32_t NOTES_PER_OCTAVE = 12;
constexpr std::uint32_t POSITION_WITHOUT_ENTRY = 11;
constexpr float PEAK_LEVEL = 32'767.0F;
constexpr float TWO_PI = 6.2831855F;

// 2 raised to `exponent` by repeated squaring, in single precision: exact from
// -127 to 127, infinite above and zero below.
float power_of_two(std::int32_t exponent) {
  const auto bits = static_cast<std::uint32_t>(exponent);
  std::uint32_t magnitude = exponent < 0 ? 0U - bits : bits;
  float power = 1.0F;
  for (float square = 2.0F; magnitude != 0; magnitude >>= 1U, square *= square) {
    if ((magnitude & 1U) != 0) {
      power *= square;
    }
  }
  return exponent < 0 ? 1.0F / power : power;
}

// Truncates toward zero; what lies beyond 16 bits saturates.
std::int16_t to_sample(float value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= 32'768.0F) {
    return std::numeric_limits<std::int16_t>::max();
  }
  if (value <= -32'769.0F) {
    return std::numeric_limits<std::int16_t>::min();
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace

float note_frequency(std::uint32_t note) {
  const std::int32_t octave = std::bit_cast<std::int32_t>(note) / static_cast<std::int32_t>(NOTES_PER_OCTAVE);
  const std::uint32_t position = note % NOTES_PER_OCTAVE;
  const float factor = power_of_two(octave);
  if (position == POSITION_WITHOUT_ENTRY) {
    return 2.0F * base_frequencies[0] * factor;
  }
  return base_frequencies[position] * factor;
}

std::vector<std::int16_t> tone_samples(float frequency, std::uint32_t duration) {
  if (duration > MAX_TONE_MS) {
    throw std::length_error("tone_samples: a tone longer than 97612 ms has too many samples");
  }
  const std::uint32_t count = duration * SYNTH_RATE / 1'000;
  const std::uint32_t fade_start = count * (FADE_DIVISOR - 1) / FADE_DIVISOR;
  const float fade_length = static_cast<float>(count) / static_cast<float>(FADE_DIVISOR);

  std::vector<std::int16_t> samples;
  samples.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const float fade = i < fade_start ? 1.0F : static_cast<float>(count - i) / fade_length;
    const float level = fade * PEAK_LEVEL;
    const float phase = static_cast<float>(i) * TWO_PI * frequency / static_cast<float>(SYNTH_RATE);
    // The C library's single-precision sine, and no other: the samples are
    // to be bit-exact, and std::sin or a faster approximation rounds otherwise.
    samples.push_back(to_sample(level * ::sinf(phase)));
  }
  return samples;
}

}  // namespace hanoi
