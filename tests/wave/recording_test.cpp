#include "wave/recording.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tones.hpp"

namespace hanoi::testing {
namespace {

constexpr double RATE = 44'100.0;

void add_silence(Recording& recording, double seconds) {
  recording.samples.resize(recording.samples.size() + static_cast<std::size_t>(seconds * RATE));
}

// The program's own tone at a tenth of full scale, as an attenuated output
// would carry it.
void add_tone(Recording& recording, float frequency) {
  for (const std::int16_t sample : tone_samples(frequency, 125)) {
    recording.samples.push_back(static_cast<float>(sample) / 327'680.0F);
  }
}

TEST(FindTones, FindsEachToneWithItsStartLengthAndPitch) {
  Recording recording{{}, RATE};
  add_silence(recording, 0.1);
  add_tone(recording, 277.18F);
  add_silence(recording, 0.041);
  add_tone(recording, 311.13F);
  add_silence(recording, 0.05);

  const auto tones = find_tones(recording);
  ASSERT_EQ(tones.size(), 2U);
  const double tone_length = 5'500 / RATE;
  const double sharp = RATE / SYNTH_RATE;  // played faster than synthesized
  EXPECT_NEAR(tones[0].start, 0.1, 0.0005);
  EXPECT_NEAR(tones[1].start, 0.1 + tone_length + 0.041, 0.0005);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(tones[i].length, tone_length, 0.001) << "tone " << i;
  }
  EXPECT_NEAR(tones[0].frequency, 277.18 * sharp, 0.05);
  EXPECT_NEAR(tones[1].frequency, 311.13 * sharp, 0.05);
}

TEST(FindTones, SilenceHasNoTones) {
  EXPECT_TRUE(find_tones(Recording{std::vector<float>(44'100), RATE}).empty());
  EXPECT_TRUE(find_tones(Recording{{}, RATE}).empty());
}

}  // namespace
}  // namespace hanoi::testing
