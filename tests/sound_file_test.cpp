#include "audio/sound_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace hanoi {
namespace {

// libsndfile's format codes, as its header gives them.
constexpr int WAV = 0x010000;
constexpr int RF64 = 0x220000;
constexpr int FLAC = 0x170000;
constexpr int PCM_16 = 0x0002;
constexpr int CONTAINER = 0x0FFF0000;

TEST(SoundFormat, NamesAFormatByTheExtensionWhateverItsCase) {
  const auto library = SoundLibrary::load();
  ASSERT_TRUE(library) << library.error().text();
  for (const std::string path : {"run.wav", "a/b.c/RUN.WAV", "run.Wav"}) {
    const auto format = library->format_for(path, 1);
    ASSERT_TRUE(format) << path;
    EXPECT_EQ(format->code, WAV | PCM_16) << path;
    EXPECT_EQ(format->samples, SampleType::Int16) << path;
  }
  const auto flac = library->format_for("run.flac", 1);
  ASSERT_TRUE(flac);
  EXPECT_EQ(flac->code & CONTAINER, FLAC);
  for (const std::string path : {"run", "run.", "run.xyz", "wav", ".wav.d/run", "run.wav/"}) {
    EXPECT_FALSE(library->format_for(path, 1)) << path;
  }
}

// 16-bit stereo fills the 4 GiB that a RIFF header counts at 1,073,741,823
// frames, 24,347,888 ms at 44,100 frames a second; a header of a few hundred
// bytes comes on top.
TEST(SoundFormat, WritesAWavFileTooLongForRiffAsRf64) {
  const auto library = SoundLibrary::load();
  ASSERT_TRUE(library) << library.error().text();
  EXPECT_EQ(library->format_for("run.wav", 22'675'737)->code, WAV | PCM_16);
  EXPECT_EQ(library->format_for("run.wav", 24'347'888)->code, RF64 | PCM_16);
  EXPECT_EQ(library->format_for("run.wav", UINT64_MAX)->code, RF64 | PCM_16);
  EXPECT_EQ(library->format_for("run.flac", UINT64_MAX)->code & CONTAINER, FLAC);
}

// Opus takes no rate of 44,100 frames a second: its files are written at 48,000.
TEST(SoundFormat, WritesAtTheUsualRateWhereTheFormatTakesIt) {
  const auto library = SoundLibrary::load();
  ASSERT_TRUE(library) << library.error().text();
  EXPECT_EQ(library->format_for("run.wav", 1)->rate, 44'100);
  EXPECT_EQ(library->format_for("run.flac", 1)->rate, 44'100);
  const auto opus = library->format_for("run.opus", 1);
  if (opus) {
    EXPECT_EQ(opus->rate, 48'000);
  }
}

TEST(SoundFormat, ListsEachWritableExtensionOnce) {
  const auto library = SoundLibrary::load();
  ASSERT_TRUE(library) << library.error().text();
  const auto extensions = library->writable_extensions();
  for (const std::string extension : {"wav", "flac", "ogg"}) {
    EXPECT_EQ(std::ranges::count(extensions, extension), 1) << extension;
  }
  for (const std::string& extension : extensions) {
    EXPECT_TRUE(library->format_for("run." + extension, 1)) << extension;
  }
}

}  // namespace
}  // namespace hanoi
