// The real program streaming its render into standard output, a FIFO and a
// device node through the real OpenAL Soft's loopback device and the real
// libsndfile, read back by libsndfile and by sox from the pipe: the stream
// holds what the file of the same render holds, and nothing is replaced.

#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_file.hpp"
#include "render/render_support.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/readable_name.hpp"
#include "support/scratch_folder.hpp"
#include "support/shell.hpp"
#include "support/tone_figures.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {
namespace {

using namespace std::chrono_literals;

// A pipeline of bash's, which ends with the status that `script` gives.
ProcessResult run_shell(const std::string& script) {
  ProcessOptions options;
  options.arguments = {"-c", script};
  options.environment = NULL_BACKEND;
  return run_process("/bin/bash", options);
}

// What a live run of `discs` discs prints on the null backend: the lines that
// a render prints too.
std::string lines_of_a_live_run(const std::string& discs) { return run_on_null_backend({discs}).out; }

struct StreamCase {
  std::string name;
  std::vector<std::string> format;  // the options that name it, if any
  std::string extension;            // of the same render into a file
  int container;
  bool byte_for_byte;     // the stream is the file: a header written exact up front
  bool frames_in_header;  // as libsndfile reads them; FLAC's stream leaves them unknown
};

class StreamFormat : public ::testing::TestWithParam<StreamCase> {
 protected:
  ScratchFolder folder_;
};

// Standard output holds the sound alone, standard error the lines of a live
// run; the stream decodes to the samples of the same render into a file, to
// the frame (or is that file, byte for byte), with the run's frames in its
// header as the file has them, but for FLAC, whose stream leaves them unknown
// (libsndfile then reads as many as there are).
TEST_P(StreamFormat, HoldsTheFilesSamplesWithTheLinesOnStandardError) {
  const StreamCase& stream = GetParam();
  std::vector<std::string> arguments{"--render", "-", "2"};
  arguments.insert(arguments.end(), stream.format.begin(), stream.format.end());
  const auto streamed = run_on_null_backend(arguments);
  ASSERT_EQ(streamed.exit_status, 0) << streamed.err;
  EXPECT_EQ(streamed.err, lines_of_a_live_run("2"));
  const std::string file = folder_.file("file." + stream.extension);
  const auto rendered = run_on_null_backend({"--render", file, "2"});
  ASSERT_EQ(rendered.exit_status, 0) << rendered.err;
  folder_.write("stream." + stream.extension, streamed.out);

  if (stream.byte_for_byte) {
    EXPECT_TRUE(streamed.out == read_file(file)) << "the stream differs from the file";
  }
  const auto from_stream = read_stereo(folder_.file("stream." + stream.extension));
  const auto from_file = read_stereo(file);
  ASSERT_TRUE(from_stream && from_file);
  EXPECT_EQ(from_stream->format & SF_FORMAT_TYPEMASK, stream.container) << std::hex << from_stream->format;
  EXPECT_EQ(from_stream->rate, from_file->rate);
  EXPECT_TRUE(from_stream->left == from_file->left && from_stream->right == from_file->right)
      << from_stream->left.size() << " frames streamed, " << from_file->left.size() << " in the file";
  if (stream.container != SF_FORMAT_OGG) {
    EXPECT_EQ(static_cast<std::uint64_t>(from_stream->left.size()), frames_of_moves(3));
  }
  EXPECT_EQ(from_stream->frames_in_header, stream.frames_in_header ? from_file->frames_in_header : SF_COUNT_MAX);
}

INSTANTIATE_TEST_SUITE_P(
    Render, StreamFormat,
    ::testing::Values(StreamCase{"DefaultIsAu", {}, "au", SF_FORMAT_AU, true, true},
                      StreamCase{"Wav", {"--format", "wav"}, "wav", SF_FORMAT_WAV, true, true},
                      StreamCase{"WavInCapitals", {"--format=WAV"}, "wav", SF_FORMAT_WAV, true, true},
                      StreamCase{"Aiff", {"--format", "aiff"}, "aiff", SF_FORMAT_AIFF, true, true},
                      StreamCase{"AifcOfFloats", {"--format", "aifc"}, "aifc", SF_FORMAT_AIFF, false, true},
                      StreamCase{"Flac", {"--format", "flac"}, "flac", SF_FORMAT_FLAC, false, false},
                      StreamCase{"Ogg", {"--format", "ogg"}, "ogg", SF_FORMAT_OGG, false, true},
                      StreamCase{"Opus", {"--format", "opus"}, "opus", SF_FORMAT_OGG, false, true}),
    [](const auto& test) { return test.param.name; });

struct ReaderCase {
  std::string name;
  std::string format;    // --format's value; empty for none
  std::string sox_type;  // sox's name for it
  bool lossless;
};

class StreamIntoSox : public ::testing::TestWithParam<ReaderCase> {
 protected:
  ScratchFolder folder_;
};

// sox reads the stream from the pipe as it comes, with the run's length.
TEST_P(StreamIntoSox, ReadsTheWholeRunFromThePipe) {
  if (std::string(SOX).empty()) {
    HANOI_LEAVE_OUT_MISSING("the tests of a stream read by sox", "sox is not installed");
  }
  const ReaderCase& reader = GetParam();
  const std::string copy = folder_.file("copy.wav");
  const std::string format = reader.format.empty() ? "" : " --format " + reader.format;
  const auto result = run_shell("set -o pipefail; " + program_in_shell() + " --render -" + format +
                                " 3 2>/dev/null | '" SOX "' -t " + reader.sox_type + " - '" + copy + "'");
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const auto decoded = read_stereo(copy);
  ASSERT_TRUE(decoded);
  const auto frames = static_cast<double>(decoded->left.size());
  // A lossy encoder's delay and padding make its stream a little longer.
  EXPECT_NEAR(frames, static_cast<double>(frames_of_moves(7)), reader.lossless ? 0.0 : 2'500.0);
  EXPECT_EQ(find_tones(read_recording(copy)).size(), 7U);
}

INSTANTIATE_TEST_SUITE_P(Render, StreamIntoSox,
                         ::testing::Values(ReaderCase{"Default", "", "au", true},
                                           ReaderCase{"Wav", "wav", "wav", true},
                                           ReaderCase{"Aiff", "aiff", "aiff", true},
                                           ReaderCase{"Flac", "flac", "flac", true},
                                           ReaderCase{"Ogg", "ogg", "ogg", false}),
                         [](const auto& test) { return test.param.name; });

class StreamIntoAplay : public ::testing::TestWithParam<std::string> {};

// aplay takes the stream from the pipe by its header and reads it to its end
// (a reader that stopped early would end the run by SIGPIPE), playing it into
// ALSA's null device, which every machine has.
TEST_P(StreamIntoAplay, ReadsItToItsEnd) {
  if (std::string(APLAY).empty()) {
    HANOI_LEAVE_OUT_MISSING("the tests of a stream read by aplay", "aplay is not installed");
  }
  const std::string format = GetParam().empty() ? "" : " --format " + GetParam();
  const auto result = run_shell("set -o pipefail; " + program_in_shell() + " --render -" + format +
                                " 3 2>/dev/null | '" APLAY "' -D null");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.err.find(GetParam().empty() ? "Playing Sparc Audio" : "Playing WAVE"), std::string::npos)
      << result.err;
}

INSTANTIATE_TEST_SUITE_P(Render, StreamIntoAplay, ::testing::Values("", "wav"),
                         [](const auto& test) {
                           return test.param.empty() ? std::string("Default") : readable_name(test.param);
                         });

// A reader that has had enough ends the run by SIGPIPE, long before the end
// of its two days of sound; with SIGPIPE ignored from the start, the write
// fails instead and says so.
TEST(StreamIntoAPipe, ThatClosesEndsTheRunBySigpipe) {
  const auto result = run_shell(program_in_shell() +
                                " --render - 20 2>/dev/null | head -c 10000 >/dev/null; exit ${PIPESTATUS[0]}");
  EXPECT_EQ(result.exit_status, 128 + SIGPIPE) << result.err;
  const auto said = run_shell("trap '' PIPE; exec 3>&1; " + program_in_shell() +
                              " --render - 20 2>&3 | head -c 10000 >/dev/null; exit ${PIPESTATUS[0]}");
  EXPECT_EQ(said.exit_status, 1) << said.out;
  const auto lines = split_lines(said.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "hanoi: cannot write \"-\": Broken pipe");
}

// Ctrl-C in the middle of a stream ends the run by SIGINT, the stream cut
// where the stop came.
TEST(StreamIntoAPipe, EndsBySigintInTheMiddle) {
  ProcessOptions options;
  options.arguments = {"--render", "-", "20"};
  options.environment = NULL_BACKEND;
  RunningProcess program(HANOI_PROGRAM, options);
  // Once the stream flows; the deadline only guards against a hang.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (program.out().size() < 4096 && program.streams_open() && std::chrono::steady_clock::now() < deadline) {
    program.read_for(10ms);
  }
  program.send(SIGINT);
  const auto result = program.finish();
  EXPECT_EQ(result.signal, SIGINT) << "status " << result.exit_status << "\n" << result.err;
  EXPECT_TRUE(result.out.starts_with(".snd"));
}

class StreamIntoNode : public ::testing::Test {
 protected:
  ScratchFolder folder_;
};

// The FIFO stays, and its reader gets a whole file: the one a render into a
// file makes. The reader is a process of its own, which the test can end
// should the program never open the FIFO.
TEST_F(StreamIntoNode, AFifoGetsTheStreamOfTheWholeFileAndStays) {
  const std::string fifo = folder_.file("f.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  ProcessOptions reading;
  reading.arguments = {fifo};
  reading.timeout = 20s;
  RunningProcess reader("/bin/cat", reading);
  const auto streamed = run_on_null_backend({"--render", fifo, "2"});
  const auto read = reader.finish();
  EXPECT_EQ(streamed.exit_status, 0) << streamed.err;
  EXPECT_EQ(streamed.out, lines_of_a_live_run("2")) << "the lines go to standard output, as for a file";
  EXPECT_FALSE(read.timed_out) << "the reader was left waiting";
  struct stat status {};
  ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO was replaced";
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"f.wav"});
  const std::string file = folder_.file("file.wav");
  ASSERT_EQ(run_on_null_backend({"--render", file, "2"}).exit_status, 0);
  EXPECT_TRUE(read.out == read_file(file)) << read.out.size() << " bytes read";
}

// A character device takes the stream as it is: the null device, made anew
// in the test's folder, stays one.
TEST_F(StreamIntoNode, ACharacterDeviceTakesTheStreamAndStays) {
  const std::string node = folder_.file("null.wav");
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    HANOI_LEAVE_OUT("the test of a render into a device node", std::string("mknod: ") + std::strerror(errno));
  }
  const auto result = run_on_null_backend({"--render", node, "3"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, lines_of_a_live_run("3"));
  struct stat status {};
  ASSERT_EQ(lstat(node.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device node was replaced";
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"null.wav"});
}

// A device that takes no write, as the full device takes none, fails the run
// at its first write, saying why, and stays as it is.
TEST_F(StreamIntoNode, ADeviceThatTakesNoWriteFailsTheRunAndSaysWhy) {
  const std::string node = folder_.file("full.au");
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    HANOI_LEAVE_OUT("the test of a render into a device node", std::string("mknod: ") + std::strerror(errno));
  }
  const auto result = run_on_null_backend({"--render", node, "3"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "hanoi: cannot write \"" + node + "\": " + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(result.out, "") << "the header's write fails before the audio is opened";
  struct stat status {};
  ASSERT_EQ(lstat(node.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device node was replaced";
}

// A socket takes no render: it is refused before anything is loaded, and
// stays as it is.
TEST_F(StreamIntoNode, ASocketIsRefusedAndStays) {
  const std::string path = folder_.file("s.wav");
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bind takes the generic address
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  const auto result = run_on_null_backend({"--render", path, "2"});
  close(listening);
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_EQ(result.out, "") << "no device listing: OpenAL was not loaded";
  EXPECT_EQ(result.err, "hanoi: cannot render into \"" + path +
                            "\": it is neither a file nor a FIFO nor a character device, and is left as it is\n");
  struct stat status {};
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
}

struct RefusalCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string first_line;
  std::string list_intro;  // of the second line, which lists what can be had
  std::string listed;      // among them
  std::string not_listed;  // not among them
};

class StreamRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A format that cannot be had is refused before any audio or byte goes out,
// naming those that can.
TEST_P(StreamRefusal, NamesTheFormatsThatCanBeHad) {
  const RefusalCase& refusal = GetParam();
  const auto result = run_on_null_backend(refusal.arguments);
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_EQ(result.out, "") << "nothing streamed";
  const auto lines = split_lines(result.err);
  ASSERT_EQ(lines.size(), 2U) << result.err;
  EXPECT_EQ(lines[0], refusal.first_line);
  ASSERT_TRUE(lines[1].starts_with(refusal.list_intro)) << lines[1];
  const std::string list = ", " + lines[1].substr(refusal.list_intro.size()) + ",";
  EXPECT_NE(list.find(", " + refusal.listed + ","), std::string::npos) << lines[1];
  EXPECT_EQ(list.find(", " + refusal.not_listed + ","), std::string::npos) << lines[1];
}

const std::string CANNOT_GO_BACK =
    "libsndfile completes it by going back over what it wrote, which a stream cannot take";

INSTANTIATE_TEST_SUITE_P(
    Render, StreamRefusal,
    ::testing::Values(RefusalCase{"Mp3", {"--render", "-", "--format", "mp3", "2"},
                                  "hanoi: cannot stream mp3 into \"-\": " + CANNOT_GO_BACK,
                                  "hanoi: the formats that stream: ", "au", "mp3"},
                      RefusalCase{"CafOfAlac", {"--render", "-", "--format", "caf"},
                                  "hanoi: cannot stream caf into \"-\": " + CANNOT_GO_BACK,
                                  "hanoi: the formats that stream: ", "wav", "caf"},
                      RefusalCase{"UnknownName", {"--render", "-", "--format", "xyz", "2"},
                                  "hanoi: --format \"xyz\" names no format that libsndfile can write",
                                  "hanoi: the formats it can write: ", "flac", "xyz"},
                      RefusalCase{"UnknownNameForAFile", {"--render", "out.wav", "--format", "wave"},
                                  "hanoi: --format \"wave\" names no format that libsndfile can write",
                                  "hanoi: the formats it can write: ", "wav", "wave"}),
    [](const auto& test) { return test.param.name; });

struct NamedFormatCase {
  std::string name;
  std::string file;
  std::string format;
  int container;
};

class RenderNamedFormat : public ::testing::TestWithParam<NamedFormatCase> {
 protected:
  ScratchFolder folder_;
};

// --format names the format of a file whose extension names another, or none.
TEST_P(RenderNamedFormat, WritesTheFileInIt) {
  const std::string file = folder_.file(GetParam().file);
  const auto result = run_on_null_backend({"--render", file, "--format", GetParam().format, "1"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const auto decoded = read_stereo(file);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->format & SF_FORMAT_TYPEMASK, GetParam().container) << std::hex << decoded->format;
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{GetParam().file});
}

INSTANTIATE_TEST_SUITE_P(Render, RenderNamedFormat,
                         ::testing::Values(NamedFormatCase{"OverTheExtension", "run.wav", "flac", SF_FORMAT_FLAC},
                                           NamedFormatCase{"WithoutAnExtension", "run", "au", SF_FORMAT_AU}),
                         [](const auto& test) { return test.param.name; });

// On a terminal, a render into standard output shows no status line: its
// lines go to standard error, the terminal's.
TEST(StreamOnATerminal, ShowsTheLinesAndNoStatusLine) {
  const ScratchFolder folder;
  const auto result = on_a_terminal(program_in_shell() + " --render - 12 >'" + folder.file("run.au") + "'");
  if (!result) {
    return;
  }
  ASSERT_EQ(result->exit_status, 0) << result->out;
  EXPECT_NE(result->out.find("Moving disc size 1/1 from 1 to 2"), std::string::npos);
  EXPECT_EQ(result->out.find("hanoi: move "), std::string::npos);
  const auto decoded = read_stereo(folder.file("run.au"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(static_cast<std::uint64_t>(decoded->left.size()), frames_of_moves(4095));
}

}  // namespace
}  // namespace hanoi::testing
