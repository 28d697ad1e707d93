/*
 * Checks how the two code tables, al_error_from_code and alc_error_from_code, turn an int into an
 * optional AudioError, and how that error is worded. An error is a kind with an optional datum,
 * such as an unknown code, a refused version or the system's own description. text() leaves the
 * numbers of the datum out, and described() adds some of them. The tests share no state, so their
 * order does not matter.
 */
#include "audio/audio_error.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace hanoi {
namespace {

using FromCode = std::optional<AudioError> (*)(int);

struct CodeCase {
  // Both tables have one signature, so a pointer picks the table and a single loop runs the cases
  // of both.
  FromCode from_code;
  int code;
  AudioErrorKind kind;
  // BadEnum, BadValue and NoMemory come from both tables and have one text each, which reads "ALC"
  // even for an AL code.
  std::string_view text;
};

// One number means different things to the two tables: 0xA001 is a bad name
// to AL and a bad device to ALC.
TEST(ErrorFromCode, MapsEachCodeByItsOwnTable) {
  const CodeCase table[] = {
      {al_error_from_code, 0xA001, AudioErrorKind::BadName, "MURVO ERROR: AL Invalid Name"},
      {al_error_from_code, 0xA002, AudioErrorKind::BadEnum, "MURVO ERROR: ALC Invalid Enum"},
      {al_error_from_code, 0xA003, AudioErrorKind::BadValue, "MURVO ERROR: ALC Invalid Value"},
      {al_error_from_code, 0xA004, AudioErrorKind::BadOperation, "MURVO ERROR: AL Invalid Operation"},
      {al_error_from_code, 0xA005, AudioErrorKind::NoMemory, "MURVO ERROR: ALC Out of Memory"},
      {alc_error_from_code, 0xA001, AudioErrorKind::BadDevice, "MURVO ERROR: ALC Invalid Device"},
      {alc_error_from_code, 0xA002, AudioErrorKind::BadContext, "MURVO ERROR: ALC Invalid Context"},
      {alc_error_from_code, 0xA003, AudioErrorKind::BadEnum, "MURVO ERROR: ALC Invalid Enum"},
      {alc_error_from_code, 0xA004, AudioErrorKind::BadValue, "MURVO ERROR: ALC Invalid Value"},
      {alc_error_from_code, 0xA005, AudioErrorKind::NoMemory, "MURVO ERROR: ALC Out of Memory"},
  };
  for (const auto& [from_code, code, kind, text] : table) {
    // Needed only in the failure messages, where the bare pointer would not tell the tables apart.
    const char* table_name = from_code == al_error_from_code ? "AL" : "ALC";
    const auto error = from_code(code);
    // ASSERT rather than EXPECT, because the lines after it dereference the optional.
    ASSERT_TRUE(error) << table_name << " " << std::hex << code;
    EXPECT_EQ(*error, (AudioError{kind})) << table_name << " " << std::hex << code;
    EXPECT_EQ(error->text(), text);
  }
}

TEST(ErrorFromCode, ZeroIsNoError) {
  EXPECT_EQ(al_error_from_code(0), std::nullopt);
  EXPECT_EQ(alc_error_from_code(0), std::nullopt);
}

TEST(ErrorFromCode, OtherCodesKeepTheCodeButNotInTheText) {
  // 0xA000 and 0xA006 lie just outside the known range, 0xA001 to 0xA005; -1 and 0x7FFFFFFF try a
  // negative code and the largest 32-bit one.
  for (const int code : {1, -1, 0xA000, 0xA006, 0x1004, 0x7FFFFFFF}) {
    const auto al = al_error_from_code(code);
    ASSERT_TRUE(al);
    // The braces make the datum a 32-bit integer, and would not compile where int is wider.
    EXPECT_EQ(*al, (AudioError{AudioErrorKind::OtherAlError, std::int32_t{code}}));
    EXPECT_EQ(al->text(), "MURVO ERROR: Unknown AL error");
    const auto alc = alc_error_from_code(code);
    ASSERT_TRUE(alc);
    EXPECT_EQ(*alc, (AudioError{AudioErrorKind::OtherAlcError, std::int32_t{code}}));
    EXPECT_EQ(alc->text(), "MURVO ERROR: Unknown ALC error");
  }
}

TEST(AudioErrorText, FixedForEachKindThatNoCodeRaises) {
  // The version is kept as the datum but stays out of text(); described() prints it.
  EXPECT_EQ((AudioError{AudioErrorKind::VersionRefused, DeviceVersion{1, 0}}.text()),
            "MURVO ERROR: Unsupported Version");
  EXPECT_EQ(AudioError{AudioErrorKind::NullResult}.text(),
            "MURVO ERROR: Return value is NULL with no error code");
  EXPECT_EQ(AudioError{AudioErrorKind::ForeignDevice}.text(), "MURVO ERROR: Resource used on wrong device");
}

TEST(AudioErrorText, LoadFailureIsTheSystemsDescription) {
  // The system's words stand alone, without the "MURVO ERROR: " that starts the texts of coded
  // errors.
  const AudioError error{AudioErrorKind::LoadFailure,
                         SystemError{"libopenal.so.1: cannot open shared object file: No such file or directory"}};
  EXPECT_EQ(error.text(), "libopenal.so.1: cannot open shared object file: No such file or directory");
}

TEST(AudioErrorText, FileFailureIsTheSystemsDescriptionOfAFullDiskToo) {
  EXPECT_EQ((AudioError{AudioErrorKind::FileFailure, SystemError{"Read-only file system"}}.text()),
            "Read-only file system");
  EXPECT_EQ((AudioError{AudioErrorKind::FileFailure, FullDisk{"No space left on device", 65'536, 61'440}}.text()),
            "No space left on device");
  // Without a datum there is no description to pass on, so a fixed sentence takes its place.
  EXPECT_EQ(AudioError{AudioErrorKind::FileFailure}.text(), "the sound file could not be written");
}

struct DescribedCase {
  AudioError error;
  std::string_view described;
};

// What the datum adds to the text: an unknown code in hexadecimal, a refused
// version with the one needed; nothing for any other datum.
TEST(AudioErrorDescribed, AddsWhatTheDatumSays) {
  // An unknown code is printed as its 32 unsigned bits, so -1 reads 0xFFFFFFFF. The numbers of a
  // FullDisk and the names in a NamedDevice add nothing.
  const std::vector<DescribedCase> cases{
      {{AudioErrorKind::OtherAlError, std::int32_t{0xA006}}, "MURVO ERROR: Unknown AL error (code 0xA006)"},
      {{AudioErrorKind::OtherAlcError, std::int32_t{-1}}, "MURVO ERROR: Unknown ALC error (code 0xFFFFFFFF)"},
      {{AudioErrorKind::VersionRefused, DeviceVersion{1, 0}},
       "MURVO ERROR: Unsupported Version (the device offers ALC 1.0, 1.1 or a later 1.x is needed)"},
      {{AudioErrorKind::VersionRefused, DeviceVersion{2, 13}},
       "MURVO ERROR: Unsupported Version (the device offers ALC 2.13, 1.1 or a later 1.x is needed)"},
      {{AudioErrorKind::BadDevice}, "MURVO ERROR: ALC Invalid Device"},
      {{AudioErrorKind::LoadFailure, SystemError{"libopenal.so.1: cannot open shared object file"}},
       "libopenal.so.1: cannot open shared object file"},
      {{AudioErrorKind::FileFailure, FullDisk{"No space left on device", 65'536, 61'440}}, "No space left on device"},
      {{AudioErrorKind::BadDevice, NamedDevice{"Speakers", false, {"Speakers (2)"}}},
       "MURVO ERROR: ALC Invalid Device"},
  };
  for (const auto& [error, described] : cases) {
    EXPECT_EQ(error.described(), described) << error.text();
  }
}

}  // namespace
}  // namespace hanoi
