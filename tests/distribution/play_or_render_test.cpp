// The run command's sound: the program runs as it is where OpenAL has been set
// up, the speakers are asked for or a sound server answers, and otherwise
// OpenAL Soft's wave-file writer puts its tones into a WAV file, with a
// spectrogram beside it, which a stop signal leaves whole.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/process.hpp"
#include "sound_server/sound_server.hpp"
#include "support/scratch_folder.hpp"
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

// 5,500 samples declared at 44,100 Hz, synthesized at 44,000 Hz and so played
// that much sharp.
constexpr double TONE_SECONDS = 5'500.0 / 44'100.0;
constexpr double FIRST_DISC_PITCH = 277.18 * 44'100.0 / 44'000.0;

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
  EXPECT_EQ(read_file(picture.string()).substr(0, 8), PNG_SIGNATURE);
}

TEST_F(PlayOrRender, WritesTheWavFileBesideTheProgramWhereNoSoundOutputIsSeen) {
  if (const auto output = sound_output_of_this_machine()) {
    GTEST_SKIP() << "this machine has a sound output: " << *output;
  }
  const auto result = run_unswitched({"2"}, {{"XDG_RUNTIME_DIR", folder_.string()}});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: Wave File Writer\n" + TWO_DISC_RUN);
  const fs::path wav_file = unswitched_wav_file("hanoi-2");
  EXPECT_NE(result.err.find("hanoi: no sound output found"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("writing the sound to " + wav_file.string() + "\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(find_tones(read_recording(wav_file.string())).size(), 3U);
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
  if (HAVE_SOX) {
    EXPECT_EQ(read_file(scratch_.file("hanoi-1.png")).substr(0, 8), PNG_SIGNATURE);
  } else {
    EXPECT_FALSE(fs::exists(scratch_.file("hanoi-1.png"))) << "a picture of another run is left";
  }
  EXPECT_EQ(files_in(folder_), (std::set<std::string>{"hanoi-1.png", "hanoi-1.wav"}));
}

// OpenAL Soft's wave writer cannot be made to fail on cue, so the fake library
// stands in for it: its device cannot be opened, and the run writes nothing.
TEST_F(EarlierFiles, StayWhereTheNewRunWritesNothing) {
  const auto result = run({into_scratch(), "1"},
                          {{"LD_LIBRARY_PATH", FAKE_OPENAL_FOLDER}, {"FAKE_OPENAL_NULL_RESULT", "alcOpenDevice"}});
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.err.find("hanoi: wrote"), std::string::npos) << result.err;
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

TEST_P(NamedRun, NamesTheFilesAfterTheDiscCount) {
  const auto result = run({into_scratch(), GetParam().count});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(fs::exists(folder_ / (GetParam().file_name + ".wav"))) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Counts, NamedRun,
                         ::testing::Values(CountCase{"SignAndLeadingZero", "+01", "hanoi-1"},
                                           CountCase{"Zero", "0", "hanoi-0"},
                                           CountCase{"Zeros", "000", "hanoi-0"}),
                         case_name<CountCase>);

struct Arguments {
  std::string name;
  std::vector<std::string> arguments;
};
void PrintTo(const Arguments& arguments, std::ostream* out) { *out << arguments.name; }

class NotACount : public PlayOrRender, public ::testing::WithParamInterface<Arguments> {};

// The program is the authority on its argument: the script passes it on as it
// is, says nothing itself and touches no file, not even the folder.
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
  EXPECT_EQ(result.err, program.err);
  EXPECT_FALSE(fs::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(Arguments, NotACount,
                         ::testing::Values(Arguments{"Letters", {"x3"}},
                                           Arguments{"Empty", {"", "3"}},
                                           Arguments{"Negative", {"-1"}},
                                           Arguments{"SecondSign", {"++3"}},
                                           Arguments{"LeadingSpace", {" 3"}},
                                           Arguments{"TrailingLineFeed", {"3\n"}},
                                           Arguments{"AboveTheLargestCount", {"4294967296"}},
                                           Arguments{"AboveTheLargestCountAfterZeros", {"0004294967296"}},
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

// OpenAL Soft reads "$" in its configuration as the start of a variable.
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
                                           FolderCase{"Quotes", "it's \"quoted\""},
                                           FolderCase{"Backslash", "back\\slash"}),
                         case_name<FolderCase>);

TEST_F(PlayOrRender, RefusesAFolderThatOpenAlSoftCannotName) {
  const auto result = run({into(folder_ / "a#b"), "1"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("'#'"), std::string::npos) << result.err;
}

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

// Sound servers, reached through unix sockets and TCP ports.

// A socket file such as a killed server leaves behind: there, but nobody
// listens on it.
void leave_socket_behind(const fs::path& path) {
  fs::create_directories(path.parent_path());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const auto address = unix_address(path.string());
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  if (!bound) {
    throw std::runtime_error("cannot bind " + path.string());
  }
}

// A TCP port on the loopback address that nothing listens on, just now.
int unused_tcp_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot find a free TCP port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// The text with each SOCKET and PORT put in for the server's.
std::string with_server(std::string text, const fs::path& socket, int port) {
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"SOCKET", socket.string()},
                                    std::pair<std::string, std::string>{"PORT", std::to_string(port)}}) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

enum class Outcome { PlayedOnTheServer, WrittenToAWavFile };

struct ServerRoute {
  std::string name;
  std::string pulse_server;  // PULSE_SERVER, if set, with SOCKET and PORT for the server's
  Outcome outcome;
};
void PrintTo(const ServerRoute& route, std::ostream* out) { *out << route.name; }

// A run where a sound server may be found: XDG_RUNTIME_DIR is the folder
// "run" here, with no PulseAudio settings of the one who runs the tests.
class ServerSearch : public PlayOrRender {
 protected:
  void SetUp() override {
    if (const auto output = sound_output_of_this_machine()) {
      GTEST_SKIP() << "this machine has a sound output: " << *output;
    }
  }

  ProcessResult run_with(const std::optional<std::string>& pulse_server) const {
    std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", runtime_folder_.string()},
                                                   {"HOME", (folder_ / "home").string()}};
    if (pulse_server) {
      environment["PULSE_SERVER"] = *pulse_server;
    }
    return run_unswitched({"1"}, environment);
  }

  void expect_written(const ProcessResult& result) const {
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "Found device: Wave File Writer\n" + ONE_DISC_RUN);
    EXPECT_NE(result.err.find("hanoi: no sound output found"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(unswitched_wav_file("hanoi-1"))) << result.err;
  }

  // A PulseAudio server where its clients look for one in that folder.
  [[nodiscard]] SoundServer start_server(int tcp_port) const {
    return SoundServer(ServerKind::PulseAudio, (runtime_folder_ / "pulse" / "native").string(), tcp_port);
  }

  fs::path runtime_folder_ = folder_ / "run";
};

class ReachedServer : public ServerSearch, public ::testing::WithParamInterface<ServerRoute> {};

TEST_P(ReachedServer, IsPlayedOnWhereItsClientsWouldFindIt) {
  if (!pulseaudio_installed()) {
    GTEST_SKIP() << "PulseAudio is not installed";
  }
  const int port = unused_tcp_port();
  const SoundServer server = start_server(port);
  const auto& route = GetParam();
  const auto result = run_with(route.pulse_server.empty()
                                   ? std::nullopt
                                   : std::optional(with_server(route.pulse_server, server.socket(), port)));
  if (route.outcome == Outcome::WrittenToAWavFile) {
    expect_written(result);
    return;
  }
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: Null Output\n" + ONE_DISC_RUN);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(folder_ / "sound"));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ReachedServer,
    ::testing::Values(ServerRoute{"SocketInTheRuntimeFolder", "", Outcome::PlayedOnTheServer},
                      ServerRoute{"UnixAddress", "unix:SOCKET", Outcome::PlayedOnTheServer},
                      ServerRoute{"SocketPath", "SOCKET", Outcome::PlayedOnTheServer},
                      ServerRoute{"TcpAddress", "tcp:127.0.0.1:PORT", Outcome::PlayedOnTheServer},
                      ServerRoute{"HostAndPort", "127.0.0.1:PORT", Outcome::PlayedOnTheServer},
                      ServerRoute{"ListWhoseFirstServerIsGone", "unix:SOCKET.gone tcp:127.0.0.1:PORT",
                                  Outcome::PlayedOnTheServer},
                      // Where PULSE_SERVER is set, clients try no other server.
                      ServerRoute{"OnlyAServerThatIsGone", "unix:SOCKET.gone", Outcome::WrittenToAWavFile},
                      ServerRoute{"AnotherMachinesServer", "{another-machine}tcp:127.0.0.1:PORT",
                                  Outcome::WrittenToAWavFile}),
    case_name<ServerRoute>);

TEST_F(ServerSearch, ThatWasKilledCountsAsNoSoundOutputThoughItsSocketIsLeft) {
  if (!pulseaudio_installed()) {
    GTEST_SKIP() << "PulseAudio is not installed";
  }
  const SoundServer server = start_server(0);
  server.kill();
  ASSERT_TRUE(fs::is_socket(server.socket()));
  expect_written(run_with(std::nullopt));
}

struct GoneServer {
  std::string name;
  std::string socket;        // left behind in the runtime folder
  std::string pulse_server;  // PULSE_SERVER, if set, with SOCKET and PORT for the gone server's
};
void PrintTo(const GoneServer& server, std::ostream* out) { *out << server.name; }

class LeftBehind : public ServerSearch, public ::testing::WithParamInterface<GoneServer> {};

TEST_P(LeftBehind, CountsAsNoSoundOutput) {
  const fs::path socket = runtime_folder_ / GetParam().socket;
  leave_socket_behind(socket);
  const auto& pulse_server = GetParam().pulse_server;
  expect_written(run_with(pulse_server.empty() ? std::nullopt
                                               : std::optional(with_server(pulse_server, socket, unused_tcp_port()))));
}

INSTANTIATE_TEST_SUITE_P(Sockets, LeftBehind,
                         ::testing::Values(GoneServer{"PulseAudioSocket", "pulse/native", ""},
                                           GoneServer{"PipeWireSocket", "pipewire-0", ""},
                                           GoneServer{"UnixAddress", "gone/native", "unix:SOCKET"},
                                           GoneServer{"TcpPort", "pulse/native", "tcp:127.0.0.1:PORT"}),
                         case_name<GoneServer>);

// Stopping a rendered run.

enum class SentTo { Script, ProcessGroup };

struct Stop {
  std::string name;
  int signal;
  SentTo sent_to;
};
void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }

class StoppedRun : public PlayOrRender, public ::testing::WithParamInterface<Stop> {};

// The largest count makes a run that only a signal ends.
TEST_P(StoppedRun, LeavesAWholeWavFileOfWhatWasPlayedAndEndsByTheSignal) {
  auto options = options_for({into_scratch(), "4294967295"});
  options.own_process_group = true;
  RunningProcess script(PLAY_OR_RENDER, options);
  ASSERT_TRUE(script.wait_for_lines(3, 10s)) << script.err();
  const auto& stop = GetParam();
  if (stop.sent_to == SentTo::ProcessGroup) {
    script.send_to_group(stop.signal);
  } else {
    script.send(stop.signal);
  }
  const auto result = script.finish();

  EXPECT_EQ(result.signal, stop.signal) << "status " << result.exit_status << "\n" << result.err;
  const auto lines = split_lines(result.out);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(result.out.back(), '\n') << "a move line was cut off";
  const std::size_t moves = lines.size() - 1;

  const fs::path wav_file = folder_ / "hanoi-4294967295.wav";
  EXPECT_NE(result.err.find("hanoi: stopped by SIG" + std::string(sigabbrev_np(stop.signal)) +
                            ": wrote what was played to " + wav_file.string() + "\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(wave_header_fault(wav_file.string()), std::nullopt);
  // The tone that the stop cut short may not have reached the file yet; the
  // ones before it are there whole.
  const auto tones = find_tones(read_recording(wav_file.string()));
  EXPECT_GE(tones.size(), moves - 1);
  EXPECT_LE(tones.size(), moves);
  for (std::size_t tone = 0; tone + 1 < std::min(tones.size(), moves); ++tone) {
    EXPECT_NEAR(tones[tone].length, TONE_SECONDS, 0.002) << "tone " << tone + 1;
  }
  if (!tones.empty()) {
    EXPECT_NEAR(tones[0].frequency, FIRST_DISC_PITCH, FIRST_DISC_PITCH * 0.01);
  }
  if (HAVE_SOX) {
    const fs::path picture = folder_ / "hanoi-4294967295.png";
    EXPECT_NE(result.err.find("hanoi: drew its spectrogram: " + picture.string() + "\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(read_file(picture.string()).substr(0, 8), PNG_SIGNATURE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StoppedRun,
    ::testing::Values(Stop{"CtrlC", SIGINT, SentTo::ProcessGroup},
                      Stop{"InterruptToTheScript", SIGINT, SentTo::Script},
                      Stop{"TerminateToTheScript", SIGTERM, SentTo::Script},
                      Stop{"TerminateToTheGroupAsTimeoutSendsIt", SIGTERM, SentTo::ProcessGroup},
                      Stop{"HangUpToTheScript", SIGHUP, SentTo::Script},
                      Stop{"HangUpToTheGroupAsAClosedTerminalSendsIt", SIGHUP, SentTo::ProcessGroup}),
    case_name<Stop>);

// The state letter of a process, as /proc gives it: "T" for one that is stopped.
char process_state(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '?' : stat[name_end + 2];
}

TEST_F(PlayOrRender, CtrlZPausesTheProgramWithTheScriptAndFgGoesOn) {
  auto options = options_for({into_scratch(), "4294967295"});
  options.own_process_group = true;
  RunningProcess script(PLAY_OR_RENDER, options);
  ASSERT_TRUE(script.wait_for_lines(2, 10s)) << script.err();
  const auto children = split_lines(read_file("/proc/" + std::to_string(script.pid()) + "/task/" +
                                              std::to_string(script.pid()) + "/children") +
                                    "\n");
  ASSERT_EQ(children.size(), 1U);
  const pid_t program = std::stoi(children.front());

  script.send_to_group(SIGTSTP);
  const auto paused_by = std::chrono::steady_clock::now() + 5s;
  while (process_state(program) != 'T' && std::chrono::steady_clock::now() < paused_by) {
    script.read_for(10ms);
  }
  EXPECT_EQ(process_state(program), 'T');
  EXPECT_EQ(process_state(script.pid()), 'T');
  const auto lines_when_paused = split_lines(script.out()).size();
  script.read_for(400ms);
  EXPECT_EQ(split_lines(script.out()).size(), lines_when_paused) << "the program went on";

  script.send_to_group(SIGCONT);
  EXPECT_TRUE(script.wait_for_lines(lines_when_paused + 1, 10s)) << "the program did not go on";
  script.send_to_group(SIGINT);
  EXPECT_EQ(script.finish().signal, SIGINT);
}

}  // namespace
}  // namespace hanoi::testing
