// The run command's sound: the program runs as it is where OpenAL has been set
// up or the speakers are asked for, and otherwise OpenAL Soft's wave-file
// writer puts its tones into a WAV file, with a spectrogram beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/process.hpp"
#include "support/scratch_folder.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

namespace fs = std::filesystem;

const std::string ONE_DISC_RUN = "Moving disc size 1/1 from 1 to 3\n";
const std::string TWO_DISC_RUN =
    "Moving disc size 1/1 from 1 to 2\n"
    "Moving disc size 2/2 from 1 to 3\n"
    "Moving disc size 1/1 from 2 to 3\n";

class PlayOrRender : public ::testing::Test {
 protected:
  // Runs the script on the program in an environment without the OpenAL Soft
  // settings or sound server of whoever runs the tests, plus `environment`.
  static ProcessResult run(const std::vector<std::string>& arguments,
                           std::map<std::string, std::string> environment = {},
                           const std::string& program = HANOI_PROGRAM) {
    ProcessOptions options;
    options.arguments = {program};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.unset_environment = {"ALSOFT_DRIVERS", "ALSOFT_CONF", "PULSE_SERVER"};
    options.environment = std::move(environment);
    return run_process(PLAY_OR_RENDER, options);
  }

  std::string into(const fs::path& folder) const { return "--wav=" + folder.string(); }
  std::string into_scratch() const { return into(folder_); }

  ScratchFolder scratch_;
  fs::path folder_ = scratch_.path();
};

TEST_F(PlayOrRender, WritesEveryToneOfTheRunIntoAWavFile) {
  const auto result = run({into_scratch(), "2"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: Wave File Writer\n" + TWO_DISC_RUN);

  const fs::path wav_file = folder_ / "hanoi-2.wav";
  EXPECT_NE(result.err.find("hanoi: --wav: writing the sound to " + wav_file.string() + "\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("hanoi: wrote " + wav_file.string() + "\n"), std::string::npos) << result.err;
  const auto recording = read_recording(wav_file.string());
  EXPECT_EQ(recording.rate, 44'100.0);
  EXPECT_EQ(find_tones(recording).size(), 3U);
}

TEST_F(PlayOrRender, DrawsASpectrogramBesideTheWavFile) {
  if (!HAVE_SOX) {
    GTEST_SKIP() << "sox is not installed";
  }
  const auto result = run({into_scratch(), "1"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  const fs::path picture = folder_ / "hanoi-1.png";
  EXPECT_NE(result.err.find("hanoi: drew its spectrogram: " + picture.string() + "\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(read_file(picture.string()).substr(0, 8), "\x89PNG\r\n\x1A\n");
}

// Where nothing shows a sound output, and no OpenAL Soft setting says what to
// do, the sound goes into the folder "sound" beside the program (a copy of it
// here, so that no file of the build's own is overwritten).
TEST_F(PlayOrRender, WritesTheWavFileBesideTheProgramWhereNoSoundOutputIsSeen) {
  for (const char* output : {"/dev/snd", "/dev/dsp", "/run/pulse/native"}) {
    if (fs::exists(output)) {
      GTEST_SKIP() << "this machine has a sound output: " << output;
    }
  }
  const fs::path program = folder_ / "hanoi";
  fs::copy_file(HANOI_PROGRAM, program);
  const auto result = run({"2"}, {{"XDG_RUNTIME_DIR", folder_.string()}}, program.string());
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: Wave File Writer\n" + TWO_DISC_RUN);
  const fs::path wav_file = folder_ / "sound" / "hanoi-2.wav";
  EXPECT_NE(result.err.find("hanoi: no sound output found"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("writing the sound to " + wav_file.string() + "\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(find_tones(read_recording(wav_file.string())).size(), 3U);
}

// How the one who runs the script has set up OpenAL Soft.
enum class OpenAlSetting { DriversVariable, ConfigurationFile };

struct AsItIs {
  std::string name;
  std::vector<std::string> arguments;
  OpenAlSetting setting;
};

class PlaysAsItIs : public PlayOrRender, public ::testing::WithParamInterface<AsItIs> {};

// Nothing of the script's own shows: no message, no file, the program's output.
TEST_P(PlaysAsItIs, WhereOpenAlIsSetUpOrTheSpeakersAreAskedFor) {
  std::map<std::string, std::string> environment{{"ALSOFT_DRIVERS", "null"}};
  if (GetParam().setting == OpenAlSetting::ConfigurationFile) {
    const fs::path config = folder_ / "null.conf";
    std::ofstream(config) << "[general]\ndrivers=null\n";
    environment = {{"ALSOFT_CONF", config.string()}};
  }
  const auto result = run(GetParam().arguments, environment);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\n" + ONE_DISC_RUN);
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Switches, PlaysAsItIs,
    ::testing::Values(AsItIs{"SpeakersSwitch", {"--speakers", "1"}, OpenAlSetting::DriversVariable},
                      AsItIs{"SpeakersSwitchThenCount", {"--speakers", "--", "1"}, OpenAlSetting::DriversVariable},
                      AsItIs{"DriversVariable", {"1"}, OpenAlSetting::DriversVariable},
                      AsItIs{"ConfigurationFile", {"1"}, OpenAlSetting::ConfigurationFile}),
    [](const ::testing::TestParamInfo<AsItIs>& run_case) { return run_case.param.name; });

class NamedRun : public PlayOrRender,
                 public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

TEST_P(NamedRun, NamesTheFilesAfterTheDiscCount) {
  const auto& [count, name] = GetParam();
  const auto result = run({into_scratch(), count});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(fs::exists(folder_ / (name + ".wav"))) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Counts, NamedRun,
                         ::testing::Values(std::pair{"+01", "hanoi-1"}, std::pair{"0", "hanoi-0"},
                                           std::pair{"000", "hanoi-0"}));

class RejectedCount : public PlayOrRender, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(RejectedCount, KeepsTheProgramsStatusAndWritesNoFile) {
  std::vector<std::string> arguments{into_scratch()};
  arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
  const auto result = run(arguments);
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("hanoi: invalid disc count"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("hanoi: wrote"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::is_empty(folder_));
}

INSTANTIATE_TEST_SUITE_P(Counts, RejectedCount,
                         ::testing::Values(std::vector<std::string>{"x3"},
                                           std::vector<std::string>{"--", "--5"},
                                           std::vector<std::string>{"", "3"}));

class AwkwardFolder : public PlayOrRender, public ::testing::WithParamInterface<std::string> {};

// OpenAL Soft reads "$" in its configuration as the start of a variable.
TEST_P(AwkwardFolder, GetsTheWavFileUnderItsOwnName) {
  const fs::path folder = folder_ / GetParam();
  const auto result = run({into(folder), "1"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(fs::exists(folder / "hanoi-1.wav")) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardFolder,
                         ::testing::Values("with space", "cost$HOME", "$$", "it's \"quoted\"",
                                           "back\\slash"));

TEST_F(PlayOrRender, RefusesAFolderThatOpenAlSoftCannotName) {
  const auto result = run({into(folder_ / "a#b"), "1"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("'#'"), std::string::npos) << result.err;
}

class BadSwitch : public PlayOrRender, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(BadSwitch, IsRefusedBeforeTheProgramRuns) {
  const auto result = run(GetParam());
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("hanoi: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Switches, BadSwitch,
                         ::testing::Values(std::vector<std::string>{"--wave", "1"},
                                           std::vector<std::string>{"--wav=", "1"},
                                           std::vector<std::string>{"--wav", "--speakers", "1"},
                                           std::vector<std::string>{"--speakers", "--wav", "1"}));

}  // namespace
}  // namespace hanoi::testing
