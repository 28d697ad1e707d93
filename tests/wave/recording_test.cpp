#include "wave/recording.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/tone_figures.hpp"
#include "tones.hpp"

namespace hanoi::testing {
namespace {

// The rate that OpenAL is told the tones' samples have, and plays them at.
constexpr double RATE = BUFFER_RATE;

void add_frames_of_silence(Recording& recording, std::size_t frames) {
  recording.samples.resize(recording.samples.size() + frames);
}

void add_silence(Recording& recording, double seconds) {
  add_frames_of_silence(recording, static_cast<std::size_t>(seconds * RATE));
}

// The program's own tone at a tenth of full scale, as an attenuated output
// would carry it, or its first `kept` samples where a closing device cut it off.
void add_tone(Recording& recording, float frequency, std::size_t kept = TONE_SAMPLES) {
  auto samples = tone_samples(frequency, TONE_MS);
  samples.resize(kept);
  for (const std::int16_t sample : samples) {
    recording.samples.push_back(static_cast<float>(sample) / 327'680.0F);
  }
}

TEST(FindTones, FindsEachToneWithItsStartLengthAndPitch) {
  Recording recording{{}, RATE};
  add_silence(recording, 0.1);
  add_tone(recording, 277.18F);
  add_silence(recording, GAP_SECONDS);
  add_tone(recording, 311.13F);
  add_silence(recording, 0.05);

  const auto tones = find_tones(recording);
  ASSERT_EQ(tones.size(), 2U);
  EXPECT_NEAR(tones[0].start, 0.1, 0.0005);
  EXPECT_NEAR(tones[1].start, 0.1 + TONE_SECONDS + GAP_SECONDS, 0.0005);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(tones[i].length, TONE_SECONDS, 0.001) << "tone " << i;
  }
  // Played faster than synthesized.
  EXPECT_NEAR(tones[0].frequency, 277.18 * SHARP, 0.05);
  EXPECT_NEAR(tones[1].frequency, 311.13 * SHARP, 0.05);
}

struct ToneEnd {
  std::string name;
  std::size_t kept;  // of the tone's samples
  bool abrupt;
};

void PrintTo(const ToneEnd& end, std::ostream* out) { *out << end.name; }

class FindTonesEnd : public ::testing::TestWithParam<ToneEnd> {};

TEST_P(FindTonesEnd, TellsAToneThatFadesOutFromOneCutOff) {
  for (const float frequency : {277.18F, 311.13F, 415.30F}) {
    Recording recording{{}, RATE};
    add_silence(recording, 0.05);
    add_tone(recording, frequency, GetParam().kept);
    add_silence(recording, 0.05);

    const auto tones = find_tones(recording);
    ASSERT_EQ(tones.size(), 1U) << frequency << " Hz";
    EXPECT_EQ(ends_abruptly(tones[0]), GetParam().abrupt)
        << frequency << " Hz: ends at " << tones[0].end_level << " of its peak";
  }
}

// The last eighth of the tone fades out, from the first sample past seven
// eighths of it on (4,813 of 5,500); a cut 400 samples before the end is 9 ms
// before it, and a millisecond of the tone is SYNTH_RATE / 1,000 samples.
constexpr std::size_t FADE_START = (TONE_SAMPLES * 7 + 7) / 8;
constexpr std::size_t MILLISECOND = SYNTH_RATE / 1'000;

INSTANTIATE_TEST_SUITE_P(
    Recording, FindTonesEnd,
    ::testing::Values(ToneEnd{"Whole", TONE_SAMPLES, false}, ToneEnd{"CutBeforeItsFade", TONE_SAMPLES * 4 / 5, true},
                      ToneEnd{"CutAtTheStartOfItsFade", FADE_START, true},
                      ToneEnd{"CutMidFade", TONE_SAMPLES - 400, true},
                      ToneEnd{"CutItsLastMillisecond", TONE_SAMPLES - MILLISECOND, false}),
    [](const auto& test) { return test.param.name; });

// Onsets a mix of 1,024 frames off their beat, a move's frames, stand out of
// the spread, as a listener hears them.
TEST(OnsetIntervals, AreTheTimesBetweenSuccessiveStartsAndSpreadAsTheyVary) {
  Recording recording{{}, RATE};
  constexpr std::size_t BEAT = MOVE_MS * BUFFER_RATE / 1'000;
  constexpr std::size_t MIX = 1'024;
  const std::vector<std::size_t> intervals{BEAT, BEAT + 1, BEAT, BEAT + MIX, BEAT - MIX};
  add_frames_of_silence(recording, 4'410);
  for (const std::size_t interval : intervals) {
    add_tone(recording, 277.18F);
    add_frames_of_silence(recording, interval - TONE_SAMPLES);
  }
  add_tone(recording, 415.30F);
  add_frames_of_silence(recording, 4'410);

  const auto measured = onset_intervals(find_tones(recording));
  ASSERT_EQ(measured.size(), intervals.size());
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    EXPECT_NEAR(measured[i], static_cast<double>(intervals[i]) / RATE, 0.5 / RATE) << "interval " << i;
  }
  // Mean 0.2 frames above the beat; deviations -0.2, 0.8, -0.2, 1,023.8 and
  // -1,024.2.
  const Spread spread = spread_of(measured);
  EXPECT_NEAR(spread.mean, (static_cast<double>(BEAT) + 0.2) / RATE, 0.5 / RATE);
  EXPECT_NEAR(spread.deviation, std::sqrt(2'097'152.8 / 5.0) / RATE, 0.5 / RATE);
}

TEST(SpreadOf, IsTheMeanAndTheDeviationOfAPopulation) {
  const Spread spread = spread_of({2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0});
  EXPECT_DOUBLE_EQ(spread.mean, 5.0);
  EXPECT_DOUBLE_EQ(spread.deviation, 2.0);
  EXPECT_EQ(spread_of({}).deviation, 0.0);
  EXPECT_EQ(spread_of({3.0}).deviation, 0.0);
}

TEST(RawS16leRecording, SumsEachFrameOfInterleavedLittleEndianSamples) {
  // Frames (0x0100, 0x0200), (0x7FFF, 0x8000) and (-1, -1), then half a frame.
  const std::string bytes("\x00\x01\x00\x02\xFF\x7F\x00\x80\xFF\xFF\xFF\xFF\x12\x34", 14);
  const auto recording = raw_s16le_recording(bytes, 2, 48'000.0);
  EXPECT_EQ(recording.rate, 48'000.0);
  EXPECT_EQ(recording.samples, (std::vector<float>{768.0F / 32'768.0F, -1.0F / 32'768.0F, -2.0F / 32'768.0F}));
  EXPECT_EQ(recording.channels, (std::vector<std::vector<float>>{{256.0F / 32'768.0F, 32'767.0F / 32'768.0F, -1.0F / 32'768.0F},
                                                                 {512.0F / 32'768.0F, -1.0F, -1.0F / 32'768.0F}}));
}

TEST(RawS16leRecording, KeepsAMonoRecordingsSamplesAsTheyAre) {
  const auto recording = raw_s16le_recording(std::string("\x00\x40\x00\xC0", 4), 1, 44'100.0);
  EXPECT_EQ(recording.samples, (std::vector<float>{0.5F, -0.5F}));
}

// A tone at a tenth of full scale on the left and a twentieth on the right,
// after a loud click on the left alone that is no part of it.
TEST(BalanceOf, IsEachChannelsLevelOverTheToneAlone) {
  Recording recording{{}, RATE, {{}, {}}};
  recording.channels[0] = {1.0F, 0.0F};
  recording.channels[1] = {0.0F, 0.0F};
  for (std::size_t i = 0; i < 4'410; ++i) {
    const auto sine = static_cast<float>(std::sin(2.0 * 3.141592653589793 * 441.0 * static_cast<double>(i) / RATE));
    recording.channels[0].push_back(0.1F * sine);
    recording.channels[1].push_back(0.05F * sine);
  }
  const Balance balance = balance_of(recording, Tone{2.0 / RATE, 4'410.0 / RATE, 441.0, 0.0});
  EXPECT_NEAR(balance.left, 0.1 / std::sqrt(2.0), 1e-4);
  EXPECT_NEAR(balance.right, 0.05 / std::sqrt(2.0), 1e-4);
}

TEST(FindTones, SilenceHasNoTones) {
  EXPECT_TRUE(find_tones(Recording{std::vector<float>(44'100), RATE}).empty());
  EXPECT_TRUE(find_tones(Recording{{}, RATE}).empty());
}

}  // namespace
}  // namespace hanoi::testing
