// The run command's launcher: it becomes the program, playing where an output
// opens (as the program itself says) or the speakers are asked for, and
// otherwise rendering into a WAV file, which a stop signal leaves whole as the
// program's own; and the spectrogram script that draws such a file.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/left_out.hpp"
#include "support/process.hpp"
#include "sound_server/sound_server.hpp"
#include "support/scratch_folder.hpp"
#include "support/tone_figures.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string ONE_DISC_RUN = "Moving disc size 1/1 from 1 to 3\n";
const std::string TWO_DISC_RUN =
    "Moving disc size 1/1 from 1 to 2\n"
    "Moving disc size 2/2 from 1 to 3\n"
    "Moving disc size 1/1 from 2 to 3\n";
const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1A\n";

// Disc 1's tone, played sharp (tone_figures.hpp).
constexpr double FIRST_DISC_PITCH = 277.18 * SHARP;

std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class PlayOrRender : public ::testing::Test {
 protected:
  // Runs the script on the program in an environment without the OpenAL Soft
  // settings or sound server of whoever runs the tests, plus `environment`.
  static ProcessOptions options_for(const std::vector<std::string>& arguments,
                                    std::map<std::string, std::string> environment = {},
                                    const std::string& program = HANOI_PROGRAM) {
    ProcessOptions options;
    options.arguments = {program};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.unset_environment = {"ALSOFT_DRIVERS", "ALSOFT_CONF", "PULSE_SERVER", "PULSE_RUNTIME_PATH",
                                 "PULSE_CLIENTCONFIG"};
    options.environment = std::move(environment);
    return options;
  }

  static ProcessResult run(const std::vector<std::string>& arguments,
                           std::map<std::string, std::string> environment = {},
                           const std::string& program = HANOI_PROGRAM) {
    return run_process(PLAY_OR_RENDER, options_for(arguments, std::move(environment), program));
  }

  // Runs the script as it goes without a switch, on a copy of the program here,
  // so that its WAV file goes into the folder "sound" here and no file of the
  // build's own is overwritten.
  ProcessResult run_unswitched(const std::vector<std::string>& arguments,
                               std::map<std::string, std::string> environment) const {
    const fs::path program = folder_ / "hanoi";
    if (!fs::exists(program)) {
      fs::copy_file(HANOI_PROGRAM, program);
    }
    return run(arguments, std::move(environment), program.string());
  }
  fs::path unswitched_wav_file(const std::string& name) const { return folder_ / "sound" / (name + ".wav"); }

  std::string into(const fs::path& folder) const { return "--wav=" + folder.string(); }
  std::string into_scratch() const { return into(folder_); }

  ScratchFolder scratch_;
  fs::path folder_ = scratch_.path();
};

// What the machine that runs the tests has for sound, which the script would
// rightly play on.
std::optional<std::string> sound_output_of_this_machine() {
  for (const char* output : {"/dev/snd", "/dev/dsp", "/run/pulse/native"}) {
    if (fs::exists(output)) {
      return output;
    }
  }
  return std::nullopt;
}

// The output of a render where no sound output opens: the device lines that
// OpenAL Soft's backends list there, whatever and however many they are, then
// the moves.
bool lists_devices_then(const std::string& out, const std::string& moves) {
  if (!out.ends_with(moves)) {
    return false;
  }
  const auto device_lines = split_lines(out.substr(0, out.size() - moves.size()));
  return std::ranges::all_of(device_lines, [](const std::string& line) { return line.starts_with("Found device: "); });
}

TEST_F(PlayOrRender, WritesEveryToneOfTheRunIntoAWavFile) {
  const auto result = run({into_scratch(), "2"}, {{"ALSOFT_DRIVERS", "null"}});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\n" + TWO_DISC_RUN);

  const fs::path wav_file = folder_ / "hanoi-2.wav";
  EXPECT_EQ(result.err, "hanoi: --wav: writing the sound to " + wav_file.string() +
                            " (scripts/spectrogram draws it)\n");
  const auto recording = read_recording(wav_file.string());
  EXPECT_EQ(recording.rate, 44'100.0);
  EXPECT_EQ(find_tones(recording).size(), 3U);
}

TEST_F(PlayOrRender, WritesTheWavFileBesideTheProgramWhereNoSoundOutputOpens) {
  if (const auto output = sound_output_of_this_machine()) {
    HANOI_LEAVE_OUT("the run command's tests of a machine without a sound output",
                    std::string("this machine has a sound output: ") + *output);
  }
  const auto result = run_unswitched({"2"}, {{"XDG_RUNTIME_DIR", folder_.string()}});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(lists_devices_then(result.out, TWO_DISC_RUN)) << result.out;
  const fs::path wav_file = unswitched_wav_file("hanoi-2");
  EXPECT_NE(result.err.find("hanoi: no sound output opens: writing the sound to " + wav_file.string()),
            std::string::npos)
      << result.err;
  EXPECT_EQ(find_tones(read_recording(wav_file.string())).size(), 3U);
}

// A picture that the spectrogram script drew: its width and height, from
// the PNG's header, big-endian.
struct PictureSize {
  unsigned width;
  unsigned height;
};

PictureSize size_of_picture(const std::string& png) {
  const auto at = [&](std::size_t byte) { return static_cast<unsigned>(static_cast<unsigned char>(png[byte])); };
  return {(at(16) << 24U) | (at(17) << 16U) | (at(18) << 8U) | at(19),
          (at(20) << 24U) | (at(21) << 16U) | (at(22) << 8U) | at(23)};
}

// A render that the spectrogram draws: its file's extension and discs, what
// the script says the picture shows, and the least its size may be: a short
// run's width at 200 pixels a second, a long run's all there is, and a long
// run's rows, one above the other.
struct SpectrogramCase {
  std::string name;
  std::string extension;
  std::string discs;
  std::string shown;
  PictureSize least;
};

void PrintTo(const SpectrogramCase& drawn, std::ostream* out) { *out << drawn.name; }

class Spectrogram : public PlayOrRender, public ::testing::WithParamInterface<SpectrogramCase> {};

// Every format that the program writes, the MP3, Opus and CAF files that sox
// cannot read among them; a run long enough to smear its moves together when
// drawn whole is drawn from its start in rows, a move several pixels wide.
TEST_P(Spectrogram, IsAtMost2000PixelsWideWithTheBandOfTheHighestDisc) {
  if (!HAVE_SOX) {
    HANOI_LEAVE_OUT_MISSING("the spectrogram tests", "sox is not installed");
  }
  const SpectrogramCase& drawn = GetParam();
  const std::string sound_file = scratch_.file("hanoi-" + drawn.discs + "." + drawn.extension);
  ProcessOptions render;
  render.arguments = {"--render", sound_file, drawn.discs};
  ASSERT_EQ(run_process(HANOI_PROGRAM, render).exit_status, 0);
  ProcessOptions draw;
  draw.arguments = {sound_file};
  const auto result = run_process(SPECTROGRAM, draw);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  const fs::path picture = folder_ / ("hanoi-" + drawn.discs + ".png");
  EXPECT_EQ(result.err, "hanoi: drew " + picture.string() + ": " + drawn.shown + "\n");
  const std::string png = read_file(picture.string());
  ASSERT_GE(png.size(), 24U);
  EXPECT_EQ(png.substr(0, 8), PNG_SIGNATURE);
  const PictureSize size = size_of_picture(png);
  EXPECT_LE(size.width, 2'000U);
  EXPECT_GE(size.width, drawn.least.width);
  EXPECT_GE(size.height, drawn.least.height);
}

// 8 rows of at least the band's 129 pixels for 1 kHz, halved.
constexpr unsigned LONG_RUN_HEIGHT = 8 * 65;

INSTANTIATE_TEST_SUITE_P(
    PlayOrRender, Spectrogram,
    ::testing::Values(
        SpectrogramCase{"OneDisc", "wav", "1", "the run of 1 discs from 0 to 500 Hz", {200, 129}},
        SpectrogramCase{"ElevenDiscs", "wav", "11", "the run of 11 discs from 0 to 1000 Hz", {1'900, 257}},
        SpectrogramCase{"Mp3", "mp3", "3", "the run of 3 discs from 0 to 500 Hz", {200, 129}},
        SpectrogramCase{"Opus", "opus", "3", "the run of 3 discs from 0 to 500 Hz", {200, 129}},
        SpectrogramCase{"Caf", "caf", "3", "the run of 3 discs from 0 to 500 Hz", {200, 129}},
        SpectrogramCase{"ThirteenDiscsInRows", "wav", "13",
                        "the first 4,096 moves of the run of 13 discs (8 rows of 512) from 0 to 1000 Hz",
                        {1'900, LONG_RUN_HEIGHT}}),
    [](const auto& test) { return test.param.name; });

// A render stopped after some moves of a long run is titled by the moves it
// holds, every one it began, not by the tower they would make.
TEST_F(PlayOrRender, SpectrogramTitlesAStoppedRunByItsMoves) {
  if (!HAVE_SOX) {
    HANOI_LEAVE_OUT_MISSING("the spectrogram tests", "sox is not installed");
  }
  const std::string sound_file = scratch_.file("hanoi-20.ogg");
  ProcessOptions render;
  render.arguments = {"--render", sound_file, "20"};
  RunningProcess rendering(HANOI_PROGRAM, render);
  ASSERT_TRUE(rendering.wait_for_lines(100, 60s)) << rendering.err();
  rendering.send(SIGINT);
  const ProcessResult rendered = rendering.finish();
  ASSERT_EQ(rendered.signal, SIGINT) << rendered.err;
  const std::size_t moves = split_lines(rendered.out).size() - 1;  // after the device line
  ProcessOptions draw;
  draw.arguments = {sound_file};
  const auto result = run_process(SPECTROGRAM, draw);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "hanoi: drew " + (folder_ / "hanoi-20.png").string() + ": a run stopped after " +
                            std::to_string(moves) + " moves from 0 to 500 Hz\n");
}

// The earlier run's files, to be told from the ones a new run writes.
class EarlierFiles : public PlayOrRender {
 protected:
  void SetUp() override {
    scratch_.write("hanoi-1.wav", EARLIER);
    scratch_.write("hanoi-1.png", EARLIER);
  }
  static constexpr const char* EARLIER = "an earlier run";
};

TEST_F(EarlierFiles, AreReplacedByTheNewRunsOwn) {
  const auto result = run({into_scratch(), "1"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(find_tones(read_recording(scratch_.file("hanoi-1.wav"))).size(), 1U);
  EXPECT_EQ(files_in(folder_), (std::set<std::string>{"hanoi-1.png", "hanoi-1.wav"}));
}

// OpenAL Soft's loopback device cannot be made to fail on cue, so the fake
// library stands in for it: the device cannot be opened, and the run writes
// nothing.
TEST_F(EarlierFiles, StayWhereTheNewRunWritesNothing) {
  const auto result =
      run({into_scratch(), "1"},
          {{"LD_LIBRARY_PATH", FAKE_OPENAL_FOLDER}, {"FAKE_OPENAL_NULL_RESULT", "alcLoopbackOpenDeviceSOFT"}});
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(read_file(scratch_.file("hanoi-1.wav")), EARLIER);
  EXPECT_EQ(read_file(scratch_.file("hanoi-1.png")), EARLIER);
  EXPECT_EQ(files_in(folder_), (std::set<std::string>{"hanoi-1.png", "hanoi-1.wav"}));
}

// How the one who runs the script has set up OpenAL Soft.
enum class OpenAlSetting { DriversVariable, ConfigurationFile };

struct AsItIs {
  std::string name;
  std::vector<std::string> arguments;
  OpenAlSetting setting;
};
void PrintTo(const AsItIs& run_case, std::ostream* out) { *out << run_case.name; }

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

// Each table of cases below is named by the cases' own names.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, PlaysAsItIs,
    ::testing::Values(AsItIs{"SpeakersSwitch", {"--speakers", "1"}, OpenAlSetting::DriversVariable},
                      AsItIs{"SpeakersSwitchThenCount", {"--speakers", "--", "1"}, OpenAlSetting::DriversVariable},
                      AsItIs{"DriversVariable", {"1"}, OpenAlSetting::DriversVariable},
                      AsItIs{"ConfigurationFile", {"1"}, OpenAlSetting::ConfigurationFile}),
    case_name<AsItIs>);

struct CountCase {
  std::string name;
  std::string count;
  std::string file_name;
};
void PrintTo(const CountCase& count, std::ostream* out) { *out << count.name; }

class NamedRun : public PlayOrRender, public ::testing::WithParamInterface<CountCase> {};

// Named by the count as it is given, which only the program reads.
TEST_P(NamedRun, NamesTheFilesAfterTheDiscCount) {
  std::vector<std::string> arguments{into_scratch()};
  if (!GetParam().count.empty()) {
    arguments.push_back(GetParam().count);
  }
  const auto result = run(arguments, {{"ALSOFT_DRIVERS", "null"}});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(fs::exists(folder_ / (GetParam().file_name + ".wav"))) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Counts, NamedRun,
                         ::testing::Values(CountCase{"SignAndLeadingZero", "+01", "hanoi-+01"},
                                           CountCase{"Zero", "0", "hanoi-0"},
                                           CountCase{"NoCount", "", "hanoi-8"}),
                         case_name<CountCase>);

struct Arguments {
  std::string name;
  std::vector<std::string> arguments;
};
void PrintTo(const Arguments& arguments, std::ostream* out) { *out << arguments.name; }

class NotACount : public PlayOrRender, public ::testing::WithParamInterface<Arguments> {};

// The program is the authority on its argument: what it is given after the
// WAV file's name, it turns down as it would on its own, and writes no file.
TEST_P(NotACount, GoesToTheProgramAsItIs) {
  const fs::path folder = folder_ / "sound";
  std::vector<std::string> arguments{into(folder)};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const auto result = run(arguments);

  ProcessOptions direct;
  direct.arguments = GetParam().arguments;
  if (direct.arguments.front() == "--") {
    direct.arguments.erase(direct.arguments.begin());
  }
  const auto program = run_process(HANOI_PROGRAM, direct);
  EXPECT_EQ(result.exit_status, program.exit_status);
  EXPECT_EQ(result.out, program.out);
  EXPECT_TRUE(result.err.ends_with(program.err)) << result.err;
  EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << "a file was written";
}

INSTANTIATE_TEST_SUITE_P(Arguments, NotACount,
                         ::testing::Values(Arguments{"Letters", {"x3"}},
                                           Arguments{"Empty", {"", "3"}},
                                           Arguments{"Negative", {"-1"}},
                                           Arguments{"SecondSign", {"++3"}},
                                           Arguments{"LeadingSpace", {" 3"}},
                                           Arguments{"TrailingLineFeed", {"3\n"}},
                                           Arguments{"AboveTheLargestCount", {"4294967296"}},
                                           Arguments{"TwoToThe64th", {"18446744073709551616"}},
                                           Arguments{"DashesAfterTheSwitchEnd", {"--", "--5"}},
                                           Arguments{"Version", {"--version"}},
                                           Arguments{"HelpAfterTheSwitchEnd", {"--", "--help"}},
                                           Arguments{"ShortHelpAfterTheSwitchEnd", {"--", "-h"}}),
                         case_name<Arguments>);

struct FolderCase {
  std::string name;
  std::string folder;
};
void PrintTo(const FolderCase& folder, std::ostream* out) { *out << folder.name; }

class AwkwardFolder : public PlayOrRender, public ::testing::WithParamInterface<FolderCase> {};

// The program gets the path as it is, and no configuration file reads it.
TEST_P(AwkwardFolder, GetsTheWavFileUnderItsOwnName) {
  const fs::path folder = folder_ / GetParam().folder;
  const auto result = run({into(folder), "1"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(fs::exists(folder / "hanoi-1.wav")) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardFolder,
                         ::testing::Values(FolderCase{"Space", "with space"},
                                           FolderCase{"Variable", "cost$HOME"},
                                           FolderCase{"DoubleDollar", "$$"},
                                           FolderCase{"Hash", "a#b"},
                                           FolderCase{"Quotes", "it's \"quoted\""},
                                           FolderCase{"Backslash", "back\\slash"},
                                           FolderCase{"LeadingDash", "-folder"}),
                         case_name<FolderCase>);

class BadSwitch : public PlayOrRender, public ::testing::WithParamInterface<Arguments> {};

TEST_P(BadSwitch, IsRefusedBeforeTheProgramRuns) {
  const auto result = run(GetParam().arguments);
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("hanoi: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Switches, BadSwitch,
                         ::testing::Values(Arguments{"Misspelt", {"--wave", "1"}},
                                           Arguments{"EmptyFolder", {"--wav=", "1"}},
                                           Arguments{"WavThenSpeakers", {"--wav", "--speakers", "1"}},
                                           Arguments{"SpeakersThenWav", {"--speakers", "--wav", "1"}}),
                         case_name<Arguments>);

TEST_F(PlayOrRender, SaysWhatItDoesAndRunsNothingForHelp) {
  const auto result = run({"--help"}, {}, "/nonexistent/hanoi");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("usage: scripts/run ")) << result.out;
  EXPECT_EQ(result.err, "");
}

// Sound servers: the program says whether its output opens on them.

// A run where a sound server may be found: XDG_RUNTIME_DIR is the folder
// "run" here, with no PulseAudio settings of the one who runs the tests.
class ServerSearch : public PlayOrRender {
 protected:
  void SetUp() override {
    if (const auto output = sound_output_of_this_machine()) {
      HANOI_LEAVE_OUT("the run command's tests on sound servers",
                      std::string("this machine has a sound output: ") + *output);
    }
    if (!pulseaudio_installed()) {
      HANOI_LEAVE_OUT_MISSING("the run command's tests on sound servers", "PulseAudio is not installed");
    }
  }

  ProcessResult run_here() const {
    return run_unswitched({"1"}, {{"XDG_RUNTIME_DIR", runtime_folder_.string()},
                                  {"HOME", (folder_ / "home").string()}});
  }

  void expect_written(const ProcessResult& result) const {
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(lists_devices_then(result.out, ONE_DISC_RUN)) << result.out;
    EXPECT_NE(result.err.find("hanoi: no sound output opens: writing the sound to "), std::string::npos)
        << result.err;
    EXPECT_EQ(find_tones(read_recording(unswitched_wav_file("hanoi-1").string())).size(), 1U) << result.err;
  }

  // A PulseAudio server where its clients look for one in that folder.
  [[nodiscard]] SoundServer start_server(ServerKind kind) const {
    return SoundServer(kind, (runtime_folder_ / "pulse" / "native").string());
  }

  fs::path runtime_folder_ = folder_ / "run";
};

TEST_F(ServerSearch, WithASinkIsPlayedOn) {
  const SoundServer server = start_server(ServerKind::PulseAudio);
  const auto result = run_here();
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: Null Output\n" + ONE_DISC_RUN);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(folder_ / "sound"));
}

// It answers, but has nowhere to play: the device does not open.
TEST_F(ServerSearch, WithoutASinkCountsAsNoSoundOutput) {
  const SoundServer server = start_server(ServerKind::PulseAudioWithoutASink);
  expect_written(run_here());
}

TEST_F(ServerSearch, ThatWasKilledCountsAsNoSoundOutputThoughItsSocketIsLeft) {
  const SoundServer server = start_server(ServerKind::PulseAudio);
  server.kill();
  ASSERT_TRUE(fs::is_socket(server.socket()));
  expect_written(run_here());
}

// Stopping a rendered run: the launcher has become the program, so the
// signal reaches the program itself, wherever it was sent.

enum class SentTo { Launcher, ProcessGroup };

struct Stop {
  std::string name;
  int signal;
  SentTo sent_to;
};
void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }

class StoppedRun : public PlayOrRender, public ::testing::WithParamInterface<Stop> {};

// Sixteen discs make a run of three hours of sound that only a signal ends
// within a test's time.
TEST_P(StoppedRun, LeavesAWholeWavFileOfWhatWasPlayedAndEndsByTheSignal) {
  // Stopped once its second move is out.
  auto options = options_for({into_scratch(), "16"});
  options.own_process_group = true;
  RunningProcess launcher(PLAY_OR_RENDER, options);
  ASSERT_TRUE(launcher.wait_for_lines(3, 10s)) << launcher.err();
  const auto& stop = GetParam();
  if (stop.sent_to == SentTo::ProcessGroup) {
    launcher.send_to_group(stop.signal);
  } else {
    launcher.send(stop.signal);
  }
  const auto result = launcher.finish();

  // Ended by the signal, after whole lines.
  EXPECT_EQ(result.signal, stop.signal) << "status " << result.exit_status << "\n" << result.err;
  const auto lines = split_lines(result.out);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(result.out.back(), '\n') << "a move line was cut off";
  const std::size_t moves = lines.size() - 1;

  // A whole file of the tones played so far.
  const fs::path wav_file = folder_ / "hanoi-16.wav";
  EXPECT_EQ(files_in(folder_), std::set<std::string>{"hanoi-16.wav"});
  EXPECT_EQ(wave_header_fault(wav_file.string()), std::nullopt);
  // The tone of the last line printed may not have begun; the ones before it
  // are there whole.
  const auto tones = find_tones(read_recording(wav_file.string()));
  EXPECT_GE(tones.size(), moves - 1);
  EXPECT_LE(tones.size(), moves);
  for (std::size_t tone = 0; tone + 1 < std::min(tones.size(), moves); ++tone) {
    EXPECT_NEAR(tones[tone].length, TONE_SECONDS, 0.002) << "tone " << tone + 1;
  }
  if (!tones.empty()) {
    EXPECT_NEAR(tones[0].frequency, FIRST_DISC_PITCH, FIRST_DISC_PITCH * 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StoppedRun,
    ::testing::Values(Stop{"CtrlC", SIGINT, SentTo::ProcessGroup},
                      Stop{"InterruptToTheLauncher", SIGINT, SentTo::Launcher},
                      Stop{"TerminateToTheLauncher", SIGTERM, SentTo::Launcher},
                      Stop{"TerminateToTheGroupAsTimeoutSendsIt", SIGTERM, SentTo::ProcessGroup},
                      Stop{"HangUpToTheLauncher", SIGHUP, SentTo::Launcher},
                      Stop{"HangUpToTheGroupAsAClosedTerminalSendsIt", SIGHUP, SentTo::ProcessGroup}),
    case_name<Stop>);

// The state letter of a process, as /proc gives it: "T" for one that is stopped.
char process_state(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '?' : stat[name_end + 2];
}

// No process of the launcher's own is left between the terminal and the
// program: Ctrl-Z stops the program, fg goes on with it.
TEST_F(PlayOrRender, IsTheProgramItselfSoThatCtrlZAndFgReachIt) {
  auto options = options_for({into_scratch(), "16"});
  options.own_process_group = true;
  RunningProcess launcher(PLAY_OR_RENDER, options);
  ASSERT_TRUE(launcher.wait_for_lines(2, 10s)) << launcher.err();
  // In a cross build, the program runs as the emulator.
  const fs::path program = EMULATOR.empty() ? fs::path(HANOI_PROGRAM) : fs::path(EMULATOR);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(launcher.pid()) + "/exe"), program);

  launcher.send_to_group(SIGTSTP);
  const auto paused_by = std::chrono::steady_clock::now() + 5s;
  while (process_state(launcher.pid()) != 'T' && std::chrono::steady_clock::now() < paused_by) {
    launcher.read_for(10ms);
  }
  EXPECT_EQ(process_state(launcher.pid()), 'T');
  launcher.read_for(100ms);
  const auto lines_when_paused = split_lines(launcher.out()).size();
  launcher.read_for(300ms);
  EXPECT_EQ(split_lines(launcher.out()).size(), lines_when_paused) << "the program went on";

  launcher.send_to_group(SIGCONT);
  EXPECT_TRUE(launcher.wait_for_lines(lines_when_paused + 1, 10s)) << "the program did not go on";
  launcher.send_to_group(SIGINT);
  EXPECT_EQ(launcher.finish().signal, SIGINT);
}

}  // namespace
}  // namespace hanoi::testing
