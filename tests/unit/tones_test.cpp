#include "tones.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pace.hpp"
#include "puzzle.hpp"
#include "support/fixture.hpp"

namespace hanoi {
namespace {

constexpr float INFINITE = std::numeric_limits<float>::infinity();

// A note whose 32 bits read as `value` when signed.
std::uint32_t note_reading_as(std::int32_t value) { return static_cast<std::uint32_t>(value); }

TEST(NoteFrequency, ReadsTheTableAndDoublesEveryTwelveNotes) {
  const std::vector<std::pair<std::uint32_t, float>> table{
      {0, 261.63F},  {1, 277.18F},  {8, 415.30F},  {9, 466.16F},
      {10, 493.88F}, {12, 523.26F}, {13, 554.36F}, {22, 987.76F}};
  for (const auto& [note, hertz] : table) {
    EXPECT_EQ(note_frequency(note), hertz) << "note " << note;
  }
  EXPECT_EQ(note_frequency(12), 2.0F * note_frequency(0));
  EXPECT_EQ(note_frequency(12 * 10 + 3), 1024.0F * 311.13F);
}

TEST(NoteFrequency, PositionElevenSoundsAsPositionZeroAnOctaveUp) {
  EXPECT_EQ(note_frequency(11), 523.26F);
  EXPECT_EQ(note_frequency(23), 2.0F * 523.26F);
  EXPECT_EQ(note_frequency(35), 4.0F * 523.26F);
}

TEST(NoteFrequency, NeverFallsAsTheDiscGrows) {
  for (std::uint32_t note = 0; note < 1'440; ++note) {
    ASSERT_LE(note_frequency(note), note_frequency(note + 1)) << "note " << note;
  }
}

TEST(NoteFrequency, TopHalfOfTheRangeSoundsInNegativeOctaves) {
  // -12 leaves 4 modulo 12 as an unsigned value: position 4, octave -1.
  EXPECT_EQ(note_frequency(note_reading_as(-12)), 329.63F / 2.0F);
  // -1524 is octave -127 and, unsigned, position 4 again.
  EXPECT_EQ(note_frequency(note_reading_as(-1'524)), std::ldexp(329.63F, -127));
  EXPECT_EQ(note_frequency(note_reading_as(-1'536)), 0.0F);
  EXPECT_EQ(note_frequency(0x8000'0000U), 0.0F);
}

TEST(NoteFrequency, TurnsInfiniteBeyondTheSinglePrecisionRange) {
  EXPECT_TRUE(std::isfinite(note_frequency(1'438)));  // octave 119, position 10
  for (std::uint32_t note = 1'440; note < 1'452; ++note) {
    EXPECT_EQ(note_frequency(note), INFINITE) << "note " << note;
  }
  EXPECT_EQ(note_frequency(0x7FFF'FFFFU), INFINITE);
}

TEST(ToneSamples, ZeroDurationGivesNoSamples) { EXPECT_TRUE(tone_samples(440.0F, 0).empty()); }

TEST(ToneSamples, FortyFourSamplesPerMillisecond) {
  EXPECT_EQ(tone_samples(440.0F, 1).size(), 44U);
  EXPECT_EQ(tone_samples(440.0F, 2).size(), 88U);
  EXPECT_EQ(tone_samples(440.0F, 125).size(), 5'500U);
}

// A quarter of the synthesis rate puts the samples on the peaks and zeros of
// the sine, so the fade of a 1 ms tone shows plainly from sample 38 on:
// 6/5.5, 5/5.5, ... 1/5.5 of full scale, truncated toward zero.
TEST(ToneSamples, QuarterRateToneShowsTheFade) {
  std::vector<std::int16_t> expected;
  for (int i = 0; i < 38; ++i) {
    expected.push_back(std::array<std::int16_t, 4>{0, 32'767, 0, -32'767}[i % 4]);
  }
  expected.insert(expected.end(), {0, -29'788, 0, 17'872, 0, -5'957});
  EXPECT_EQ(tone_samples(11'000.0F, 1), expected);
}

// At the first faded sample of an odd duration the factor exceeds 1 (6/5.5
// for 1 ms); where the sine peaks there the value leaves the 16-bit range.
TEST(ToneSamples, SaturatesBeyondSixteenBits) {
  const auto rising = tone_samples(44'000.0F / 152.0F, 1);  // phase pi/2 at sample 38
  EXPECT_EQ(rising[37], 32'739);
  EXPECT_EQ(rising[38], 32'767);
  EXPECT_EQ(rising[39], 29'762);
  const auto falling = tone_samples(3.0F * 44'000.0F / 152.0F, 1);  // phase 3 pi/2 there
  EXPECT_EQ(falling[38], -32'768);
  EXPECT_EQ(falling[39], -29'559);
}

TEST(ToneSamples, InfiniteFrequencyGivesSilence) {
  const auto samples = tone_samples(INFINITE, 2);
  ASSERT_EQ(samples.size(), 88U);
  EXPECT_TRUE(std::ranges::all_of(samples, [](std::int16_t sample) { return sample == 0; }));
}

TEST(ToneSamples, ProgramsOwnTonesStayWithinFullScale) {
  for (std::uint32_t note = 1; note <= 10; ++note) {
    const auto samples = tone_samples(note_frequency(note), TONE_MS);
    EXPECT_EQ(samples.front(), 0) << "note " << note;
    EXPECT_GE(*std::ranges::min_element(samples), -32'767) << "note " << note;
  }
}

TEST(ToneSamples, RefusesADurationWhoseSampleCountOverflows) {
  EXPECT_THROW(tone_samples(440.0F, MAX_TONE_MS + 1), std::length_error);
  EXPECT_THROW(tone_samples(440.0F, std::numeric_limits<std::uint32_t>::max()), std::length_error);
  EXPECT_EQ(tone_samples(440.0F, MAX_TONE_MS).size(), 4'294'928U);
}

// A move's tone keeps the share of the move that the default pace's tone has,
// in whole samples, so that it ends before the next move's at any pace.
TEST(MoveToneSamples, KeepTheDefaultTonesShareOfTheMoveAtEveryPace) {
  EXPECT_EQ(tone_sample_count(Pace{}), TONE_MS * SYNTH_RATE / 1'000);
  for (std::uint32_t move_ms = FASTEST_MOVE_MS; move_ms <= SLOWEST_MOVE_MS; ++move_ms) {
    const std::uint64_t samples = tone_sample_count(Pace{move_ms});
    // Played at 44,100 a second, shorter than the move and than its share.
    ASSERT_LT(samples * 1'000, std::uint64_t{move_ms} * 44'100) << move_ms << " ms a move";
    ASSERT_LE(samples * MOVE_MS, std::uint64_t{move_ms} * TONE_MS * SYNTH_RATE / 1'000) << move_ms << " ms a move";
    ASSERT_GT((samples + 1) * MOVE_MS, std::uint64_t{move_ms} * TONE_MS * SYNTH_RATE / 1'000) << move_ms << " ms a move";
  }
}

TEST(MoveToneSamples, AtTheDefaultPaceAreTheDefaultTone) {
  for (std::uint32_t note = 1; note <= 10; ++note) {
    EXPECT_EQ(move_tone_samples(note_frequency(note), Pace{}), tone_samples(note_frequency(note), TONE_MS))
        << "note " << note;
  }
}

// At another pace the fade still covers the last eighth: the samples before
// it reach full scale, and those in it fall to nothing.
TEST(MoveToneSamples, FadeOverTheirLastEighthAtAnotherPace) {
  const auto samples = move_tone_samples(note_frequency(1), Pace{1'000});
  const std::size_t fade_start = samples.size() * 7 / 8;
  const auto loudest = [](std::span<const std::int16_t> part) {
    return std::ranges::max(part, {}, [](std::int16_t sample) { return std::abs(sample); });
  };
  const std::span<const std::int16_t> all(samples);
  EXPECT_GE(std::abs(loudest(all.first(fade_start))), 32'700);
  EXPECT_GE(std::abs(loudest(all.subspan(fade_start, 200))), 32'000);
  EXPECT_LE(std::abs(loudest(all.last(200))), 32'767 * 8 * 200 / samples.size() + 1);
}

constexpr std::uint64_t FNV_OFFSET_BASIS = 0xCBF2'9CE4'8422'2325U;

// FNV-1a of the samples, each as two bytes, low byte first, going on from
// `digest` (the digest of what came before them).
std::uint64_t digest_of(const std::vector<std::int16_t>& samples, std::uint64_t digest = FNV_OFFSET_BASIS) {
  for (const std::int16_t sample : samples) {
    const auto bits = static_cast<std::uint16_t>(sample);
    for (const unsigned byte : {bits & 0xFFU, static_cast<unsigned>(bits >> 8U)}) {
      digest = (digest ^ byte) * 0x100'0000'01B3U;
    }
  }
  return digest;
}

// The 125 ms tone of disc 5 (349.23 Hz) at chosen samples: the start, the
// middle, around the first faded sample (4,812, factor 688/687.5) and the
// end (factor 1/687.5), and a digest of all of it. Worked out one
// single-precision operation at a time, independently of this code, by
// tests/tools/tone_fixture.py.
TEST(ToneSamples, MatchesTheGoldenToneOfDiscFive) {
  const std::vector<std::pair<std::size_t, std::int16_t>> golden{
      {0, 0},          {1, 1'633},      {2, 3'262},      {100, -31'539},
      {2'749, -29'740}, {2'750, -29'018}, {4'811, 30'082}, {4'812, 30'715},
      {4'813, 31'203}, {5'000, -21'884}, {5'498, -72},    {5'499, -37}};
  const auto samples = tone_samples(note_frequency(5), 125);
  ASSERT_EQ(samples.size(), 5'500U);
  for (const auto& [index, value] : golden) {
    EXPECT_EQ(samples[index], value) << "sample " << index;
  }
  EXPECT_EQ(digest_of(samples), 0x16C6'D4DB'D8B1'484BU);
}

// The program's tone at every pitch there is, from the octave where it falls
// to zero to the one where it turns infinite, in one digest, for the tone's
// length that the pace gives. Every build's suite checks it against the one
// value checked in as tests/fixtures/every_pitch.digest, the arm64 build's
// under qemu-user among them, so the tones are bit-identical wherever the
// suite passes: a multiply and add fused into one rounding (as GCC does on
// arm64 without -ffp-contract=off), or a sinf that rounds otherwise, would
// change it. scripts/rewrite-fixtures writes the file anew for another length.
TEST(ToneSamples, EveryPitchSoundsTheSameOnEveryMachine) {
  std::uint64_t digest = FNV_OFFSET_BASIS;
  for (std::int32_t note = -1'536; note <= 1'451; ++note) {
    digest = digest_of(tone_samples(note_frequency(note_reading_as(note)), TONE_MS), digest);
  }
  std::ostringstream hexadecimal;
  hexadecimal << std::hex << std::showbase << digest;
  RecordProperty("digest", hexadecimal.str());
  const std::string made = "the tone of every pitch, " + std::to_string(TONE_MS) + " ms: " + hexadecimal.str() + "\n";
  EXPECT_EQ(testing::read_fixture("every_pitch.digest", made), made);
}

}  // namespace
}  // namespace hanoi
