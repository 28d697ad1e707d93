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

// Truncates toward zero; what lies beyond 16 bits saturates. Every sample of
// a finite tone is within them, and is tested only twice.
std::int16_t to_sample(float value) {
  if (value >= -32'768.0F && value <= 32'767.0F) {
    return static_cast<std::int16_t>(value);
  }
  if (std::isnan(value)) {
    return 0;
  }
  return value > 0.0F ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int16_t>::min();
}

// Sample `i` of a tone of `frequency` hertz at `level` of full scale.
std::int16_t sample_at(std::uint32_t i, float level, float frequency) {
  const float phase = static_cast<float>(i) * TWO_PI * frequency / static_cast<float>(SYNTH_RATE);
  // The C library's single-precision sine, and no other: the samples are
  // to be bit-exact, and std::sin or a faster approximation rounds otherwise.
  return to_sample(level * ::sinf(phase));
}

// The `count` samples of a tone of `frequency` hertz at SYNTH_RATE, whose
// last eighth fades.
std::vector<std::int16_t> samples_of_tone(float frequency, std::uint32_t count) {
  const std::uint32_t fade_start = count * (FADE_DIVISOR - 1) / FADE_DIVISOR;
  const float fade_length = static_cast<float>(count) / static_cast<float>(FADE_DIVISOR);

  // Written in place, the samples at full level first and then the fade, so
  // that a sample costs little more than its sine.
  std::vector<std::int16_t> samples(count);
  std::uint32_t i = 0;
  for (; i < fade_start; ++i) {
    samples[i] = sample_at(i, PEAK_LEVEL, frequency);
  }
  for (; i < count; ++i) {
    const float fade = static_cast<float>(count - i) / fade_length;
    samples[i] = sample_at(i, fade * PEAK_LEVEL, frequency);
  }
  return samples;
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
  return samples_of_tone(frequency, duration * SYNTH_RATE / 1'000);
}

std::uint32_t tone_sample_count(Pace pace) {
  return static_cast<std::uint32_t>(std::uint64_t{pace.move_ms} * TONE_MS * SYNTH_RATE / (std::uint64_t{MOVE_MS} * 1'000));
}

std::vector<std::int16_t> move_tone_samples(float frequency, Pace pace) {
  return samples_of_tone(frequency, tone_sample_count(pace));
}

Tone tone_of(const Move& move, Pace pace, bool spatial) {
  return {.move = move,
          .frequency = note_frequency(move.disc),
          .pace = pace,
          .place = spatial ? std::optional<Peg>(move.to) : std::nullopt};
}

}  // namespace hanoi
