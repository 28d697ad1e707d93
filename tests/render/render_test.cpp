// The real program rendering into sound files through the real OpenAL Soft's
// loopback device and the real libsndfile: what the file holds, where each
// tone begins in it, and what is left when a render stops or fails.

#include <dlfcn.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/sound_file.hpp"
#include "render/render_support.hpp"
#include "support/fake_openal.hpp"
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

// Disc d sounds the d-th pitch of the table, played sharp (tone_figures.hpp).
constexpr std::array<double, 4> DISC_PITCH{0.0, 277.18 * SHARP, 293.66 * SHARP, 311.13 * SHARP};
constexpr std::array<std::size_t, 7> MOVED_DISCS{1, 2, 1, 3, 1, 2, 1};

// The first frame from `from` on at which either channel is above `level`.
std::optional<std::size_t> onset_after(const StereoFile& file, std::size_t from, float level) {
  for (std::size_t i = from; i < file.left.size(); ++i) {
    if (std::fabs(file.left[i]) > level || std::fabs(file.right[i]) > level) {
      return i;
    }
  }
  return std::nullopt;
}

// A render, on the real OpenAL Soft, whose device listing is the null
// backend's alone, so that it is the same on every machine.
ProcessOptions render_options(const std::string& file, const std::string& discs) {
  ProcessOptions options;
  options.arguments = {"--render", file, discs};
  options.environment = {{"ALSOFT_DRIVERS", "null"}};
  return options;
}

ProcessResult render(const std::string& file, const std::string& discs) {
  return run_process(HANOI_PROGRAM, render_options(file, discs));
}

// A render mixed on `jobs` threads, with `options` before the rest.
ProcessResult render_on(const std::string& jobs, const std::string& file, const std::string& discs,
                        const std::vector<std::string>& options = {}) {
  ProcessOptions on_threads = render_options(file, discs);
  on_threads.arguments.insert(on_threads.arguments.begin(), {"--jobs", jobs});
  on_threads.arguments.insert(on_threads.arguments.begin(), options.begin(), options.end());
  return run_process(HANOI_PROGRAM, on_threads);
}

// A 16-bit file's samples as libsndfile reads them, the channels interleaved.
std::vector<short> samples_of(const std::string& path) {
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
  if (!file) {
    return {};
  }
  std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
  samples.resize(static_cast<std::size_t>(sf_read_short(file.get(), samples.data(), info.frames * info.channels)));
  return samples;
}

// Where two runs of samples first differ, and how many differ; none where
// they are the same.
std::optional<std::string> first_difference(const std::vector<short>& a, const std::vector<short>& b) {
  if (a == b) {
    return std::nullopt;
  }
  std::size_t differing = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) {
      first = first.value_or(i);
      ++differing;
    }
  }
  return std::to_string(differing) + " of " + std::to_string(std::max(a.size(), b.size())) +
         " samples differ, the first at " + std::to_string(first.value_or(std::min(a.size(), b.size())));
}

class Render : public ::testing::Test {
 protected:
  ScratchFolder folder_;
};

TEST_F(Render, ThreeDiscsSoundSevenTonesOnTheRunsGridWithTheLinesOfALiveRun) {
  const std::string file = folder_.file("three.wav");
  const auto rendered = render(file, "3");
  ASSERT_EQ(rendered.exit_status, 0) << rendered.err;
  EXPECT_EQ(rendered.err, "");

  ProcessOptions live;
  live.arguments = {"3"};
  live.environment = {{"ALSOFT_DRIVERS", "null"}};
  const auto played = run_process(HANOI_PROGRAM, live);
  ASSERT_EQ(played.exit_status, 0) << played.err;
  EXPECT_EQ(rendered.out, played.out);

  const auto stereo = read_stereo(file);
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->rate, FILE_RATE);
  EXPECT_EQ(stereo->format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << std::hex << stereo->format;
  // The file ends with the last tone's gap.
  EXPECT_EQ(stereo->left.size(), frames_of_moves(7));

  const auto tones = find_tones(read_recording(file));
  ASSERT_EQ(tones.size(), MOVED_DISCS.size());
  for (std::size_t move = 0; move < MOVED_DISCS.size(); ++move) {
    const auto grid = static_cast<std::size_t>(frames_of_moves(move));
    // Where the tone rises above the 16-bit samples' last bit, within a few
    // samples of the grid for the mixer's fade-in.
    const auto onset = onset_after(*stereo, grid > 50 ? grid - 50 : 0, 2.0F / 32'768.0F);
    ASSERT_TRUE(onset) << "move " << move + 1;
    EXPECT_LE(*onset >= grid ? *onset - grid : grid - *onset, 4U)
        << "move " << move + 1 << ": onset at frame " << *onset << ", the grid's is " << grid;

    const double pitch = DISC_PITCH[MOVED_DISCS[move]];
    EXPECT_NEAR(tones[move].frequency, pitch, pitch * 0.01) << "move " << move + 1;
    EXPECT_NEAR(tones[move].length, TONE_SECONDS, 0.002) << "move " << move + 1;
    // The listener hears the source to its right: 0.054 of full scale on the
    // left and 0.078 on the right, as through OpenAL Soft's wave writer.
    const std::size_t end = grid + TONE_SAMPLES;
    EXPECT_NEAR(peak_of(stereo->left, grid, end), 0.054, 0.003) << "move " << move + 1;
    EXPECT_NEAR(peak_of(stereo->right, grid, end), 0.078, 0.003) << "move " << move + 1;
  }
}

// What a render writes on a terminal, with its standard output going to the
// terminal too or to `moves_file`; nothing where script(1) is not installed.
std::optional<ProcessResult> render_on_a_terminal(const std::string& file,
                                                  const std::optional<std::string>& moves_file) {
  std::string command = program_in_shell() + " --render '" + file + "' 12";
  if (moves_file) {
    command += " >'" + *moves_file + "'";
  }
  return on_a_terminal(command);
}

TEST_F(Render, ShowsItsProgressOnATerminalThatTheMovesDoNotGoToAndErasesItAtTheEnd) {
  const auto result = render_on_a_terminal(folder_.file("run.wav"), folder_.file("moves.txt"));
  if (!result) {
    return;
  }
  ASSERT_EQ(result->exit_status, 0) << result->out;
  EXPECT_EQ(split_lines(read_file(folder_.file("moves.txt"))).size(), 4'096U);
  const std::string& terminal = result->out;
  EXPECT_NE(terminal.find("\rhanoi: move "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(" of 4095, "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(" of sound rendered, "), std::string::npos) << terminal;
  // Blanked out at the end, and nothing after it.
  const auto last = terminal.rfind('\r');
  const auto before_last = terminal.rfind('\r', last - 1);
  ASSERT_NE(before_last, std::string::npos) << terminal;
  EXPECT_EQ(terminal.find_first_not_of(' ', before_last + 1), last) << terminal;
  EXPECT_EQ(last, terminal.size() - 1) << terminal;
}

TEST_F(Render, ShowsNoProgressOnTheTerminalThatTheMovesGoTo) {
  const auto result = render_on_a_terminal(folder_.file("run.wav"), std::nullopt);
  if (!result) {
    return;
  }
  ASSERT_EQ(result->exit_status, 0) << result->out;
  EXPECT_EQ(result->out.find("hanoi: move "), std::string::npos);
  EXPECT_NE(result->out.find("Moving disc size 1/1 from 1 to 2"), std::string::npos);
}

// Where a render may still hold the last of a tone after its samples: the
// mixer's fade of a source that stops.
constexpr std::size_t TONE_TAIL_FRAMES = 64;

// The float mix carries no dither: from just after each tone to the next,
// and after the last to the file's end, every sample is 0, on one thread or
// several.
TEST_F(Render, IsExactlySilentBetweenTheTones) {
  for (const std::string jobs : {"1", "3"}) {
    SCOPED_TRACE("--jobs " + jobs);
    const std::string file = folder_.file("silent-" + jobs + ".wav");
    const auto result = render_on(jobs, file, "5");
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const auto samples = samples_of(file);
    ASSERT_EQ(samples.size(), frames_of_moves(31) * 2);
    for (std::uint64_t move = 0; move < 31; ++move) {
      const std::size_t quiet = frames_of_moves(move) + TONE_SAMPLES + TONE_TAIL_FRAMES;
      const std::size_t next = frames_of_moves(move + 1);
      const auto sound = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(quiet * 2),
                                      samples.begin() + static_cast<std::ptrdiff_t>(next * 2),
                                      [](short sample) { return sample != 0; });
      EXPECT_EQ(sound - samples.begin(), static_cast<std::ptrdiff_t>(next * 2))
          << "after move " << move + 1 << ": sample " << *sound << " in the gap";
    }
  }
}

struct ThreadsCase {
  std::string name;
  std::vector<std::string> options;
};

class RenderThreads : public Render, public ::testing::WithParamInterface<ThreadsCase> {};

// The run cut into segments, each mixed on a fresh device, makes the same
// file as one device that mixes it all, and the same lines, on every stage.
TEST_P(RenderThreads, WriteTheSameFileSampleForSampleWhateverTheirNumber) {
  const std::string one_file = folder_.file("one.wav");
  const auto one = render_on("1", one_file, "6", GetParam().options);
  ASSERT_EQ(one.exit_status, 0) << one.err;
  const auto alone = samples_of(one_file);
  ASSERT_EQ(alone.size(), frames_of_moves(63) * 2);
  for (const std::string jobs : {"3", "8"}) {
    SCOPED_TRACE("--jobs " + jobs);
    const std::string file = folder_.file("threads-" + jobs + ".wav");
    const auto threads = render_on(jobs, file, "6", GetParam().options);
    ASSERT_EQ(threads.exit_status, 0) << threads.err;
    EXPECT_EQ(threads.out, one.out);
    EXPECT_EQ(threads.err, one.err);
    EXPECT_EQ(first_difference(samples_of(file), alone), std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderThreads,
                         ::testing::Values(ThreadsCase{"Plain", {}}, ThreadsCase{"Spatial", {"--spatial"}},
                                           ThreadsCase{"SpatialWithHrtf", {"--spatial", "--hrtf"}},
                                           ThreadsCase{"HrtfAlone", {"--hrtf"}}),
                         [](const auto& test) { return test.param.name; });

struct FormatCase {
  std::string extension;
  int container;  // libsndfile's major format
  bool lossless;
};

class RenderFormat : public Render, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RenderFormat, ReadsBackWithTheRunsLengthAndItsTones) {
  const FormatCase& format = GetParam();
  const std::string file = folder_.file("two." + format.extension);
  const auto result = render(file, "2");
  if (result.exit_status == 64 && format.extension == "mp3") {
    HANOI_LEAVE_OUT("the render in .mp3", "this libsndfile cannot write it");
  }
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"two." + format.extension});

  const auto stereo = read_stereo(file);
  ASSERT_TRUE(stereo) << file;
  EXPECT_EQ(stereo->format & SF_FORMAT_TYPEMASK, format.container) << std::hex << stereo->format;
  EXPECT_EQ(stereo->rate, FILE_RATE);
  // A lossy encoder's delay and padding make its file a frame or two longer.
  const auto frames = static_cast<double>(stereo->left.size());
  EXPECT_NEAR(frames, static_cast<double>(frames_of_moves(3)), format.lossless ? 0.0 : 2'500.0);

  const auto tones = find_tones(read_recording(file));
  ASSERT_EQ(tones.size(), 3U);
  const double first_end = tones[0].start + tones[0].length;
  for (std::size_t move = 0; move < tones.size(); ++move) {
    const double pitch = DISC_PITCH[MOVED_DISCS[move]];
    // A lossy encoder's noise about the zero crossings blurs the pitch a little.
    EXPECT_NEAR(tones[move].frequency, pitch, pitch * (format.lossless ? 0.01 : 0.05)) << "move " << move + 1;
    if (format.lossless) {
      EXPECT_NEAR(tones[move].length, TONE_SECONDS, 0.004) << "move " << move + 1;
      continue;
    }
    // It also spreads a tone's onset ahead of it, by up to a block of its own
    // (Vorbis: 2,048 frames) where one falls across the onset; the ends,
    // faded out, stay on the grid.
    EXPECT_GE(tones[move].length, TONE_SECONDS - 0.004) << "move " << move + 1;
    EXPECT_LE(tones[move].length, TONE_SECONDS + 2'048.0 / FILE_RATE + 0.004) << "move " << move + 1;
    const double grid = static_cast<double>(frames_of_moves(move)) / FILE_RATE;
    EXPECT_NEAR(tones[move].start + tones[move].length - first_end, grid, 0.004) << "move " << move + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderFormat,
                         ::testing::Values(FormatCase{"wav", SF_FORMAT_WAV, true},
                                           FormatCase{"WAV", SF_FORMAT_WAV, true},
                                           FormatCase{"flac", SF_FORMAT_FLAC, true},
                                           FormatCase{"ogg", SF_FORMAT_OGG, false},
                                           FormatCase{"mp3", SF_FORMAT_MPEG, false}),
                         [](const auto& test) { return readable_name(test.param.extension); });

// The extensions that the program says it can write, from its refusal of one
// that it cannot: "hanoi: the extensions it can write: .wav, .aiff, ...".
std::vector<std::string> listed_extensions(const std::string& refusal) {
  const std::string intro = "hanoi: the extensions it can write: ";
  std::vector<std::string> extensions;
  for (const std::string& line : split_lines(refusal)) {
    if (line.rfind(intro, 0) != 0) {
      continue;
    }
    std::string list = line.substr(intro.size());
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t end = std::min(list.find(", ", at), list.size());
      extensions.push_back(list.substr(at + 1, end - at - 1));
      at = end + 2;
    }
  }
  return extensions;
}

// Every extension on offer makes a file that libsndfile reads back, at the
// rate its format takes, with the one tone of one disc at its pitch.
TEST_F(Render, EveryListedExtensionRendersOneDiscThatReadsBack) {
  const auto refusal = render(folder_.file("run.xyz"), "1");
  ASSERT_EQ(refusal.exit_status, 64) << refusal.err;
  const auto extensions = listed_extensions(refusal.err);
  ASSERT_FALSE(extensions.empty()) << refusal.err;
  for (const std::string& extension : extensions) {
    SCOPED_TRACE(extension);
    const std::string file = folder_.file("one." + extension);
    const auto result = render(file, "1");
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const auto stereo = read_stereo(file);
    ASSERT_TRUE(stereo);
    ASSERT_TRUE(stereo->rate == FILE_RATE || stereo->rate == OTHER_FILE_RATE) << stereo->rate;
    const auto expected_frames = static_cast<double>(frames_of_moves(1, stereo->rate));
    // A lossy encoder's delay and padding make its file a little longer.
    EXPECT_NEAR(static_cast<double>(stereo->left.size()), expected_frames, 2'500.0);
    const auto tones = find_tones(read_recording(file));
    ASSERT_EQ(tones.size(), 1U);
    EXPECT_NEAR(tones[0].frequency, DISC_PITCH[1], DISC_PITCH[1] * 0.05);
  }
}

// On several threads, a file whose samples keep their bytes each is encoded
// by the threads, and one that compresses by its encoder on one: either
// way, the file reads back as on one thread.
TEST_F(Render, EveryListedExtensionReadsBackTheSameOnOneThreadAndSeveral) {
  const auto refusal = render(folder_.file("run.xyz"), "1");
  const auto extensions = listed_extensions(refusal.err);
  ASSERT_FALSE(extensions.empty()) << refusal.err;
  for (const std::string& extension : extensions) {
    SCOPED_TRACE(extension);
    std::vector<std::vector<float>> channels;
    for (const std::string jobs : {"1", "3"}) {
      const std::string file = folder_.file("run-" + jobs + "." + extension);
      const auto result = render_on(jobs, file, "5", {"--spatial"});
      ASSERT_EQ(result.exit_status, 0) << result.err;
      const auto stereo = read_stereo(file);
      ASSERT_TRUE(stereo);
      channels.push_back(stereo->left);
      channels.push_back(stereo->right);
    }
    EXPECT_TRUE(channels[0] == channels[2]) << "the left channels differ";
    EXPECT_TRUE(channels[1] == channels[3]) << "the right channels differ";
  }
}

TEST_F(Render, RefusesAnExtensionItCannotWriteBeforeTouchingAudioOrFiles) {
  folder_.write("run.xyz", "earlier");
  const auto result = render(folder_.file("run.xyz"), "2");
  EXPECT_EQ(result.exit_status, 64);
  EXPECT_EQ(result.out, "") << "no device listing: OpenAL was not loaded";
  EXPECT_NE(result.err.find("\"" + folder_.file("run.xyz") + "\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(".wav"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(".flac"), std::string::npos) << result.err;
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"run.xyz"});
  EXPECT_EQ(read_file(folder_.file("run.xyz")), "earlier");
}

struct UmaskCase {
  mode_t umask;
  mode_t permissions;
};

class RenderUmask : public Render, public ::testing::WithParamInterface<UmaskCase> {};

// The file gets what any new file of the process gets, 0666 less the umask,
// and not the narrower permissions of a temporary file, however it was made.
TEST_P(RenderUmask, GivesTheFileThePermissionsOfANewFile) {
  const std::string file = folder_.file("run.wav");
  ProcessOptions options = render_options(file, "1");
  std::array<char, 8> mask{};
  std::snprintf(mask.data(), mask.size(), "%03o", static_cast<unsigned>(GetParam().umask));
  options.launcher = {"/bin/sh", "-c", "umask " + std::string(mask.data()) + " && exec \"$0\" \"$@\""};
  const auto result = run_process(HANOI_PROGRAM, options);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0) << std::strerror(errno);
  EXPECT_EQ(status.st_mode & 07777U, GetParam().permissions) << std::oct << (status.st_mode & 07777U);
}

std::string umask_name(const ::testing::TestParamInfo<UmaskCase>& test) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "Umask%03o", static_cast<unsigned>(test.param.umask));
  return name.data();
}

INSTANTIATE_TEST_SUITE_P(Render, RenderUmask,
                         ::testing::Values(UmaskCase{0022, 0644}, UmaskCase{0027, 0640}, UmaskCase{0077, 0600},
                                           UmaskCase{0002, 0664}, UmaskCase{0, 0666}),
                         umask_name);

// The file that this test loaded libsndfile from, as the program's loader
// finds it too.
std::string sndfile_library_path() {
  Dl_info info{};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dladdr takes any address
  if (dladdr(reinterpret_cast<void*>(&sf_open), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  return info.dli_fname;
}

// libsndfile is loaded only for a render, so a system without it still plays.
// Here it is hidden, in a mount namespace of the program's own, under an
// empty file bind-mounted over it, which the loader cannot load.
TEST_F(Render, SaysThatLibsndfileIsMissingAndTouchesNoFile) {
  const std::string library = sndfile_library_path();
  ProcessOptions namespace_check;
  namespace_check.arguments = {"--mount", "/bin/true"};
  if (geteuid() != 0 || library.empty() || run_process("/usr/bin/unshare", namespace_check).exit_status != 0) {
    HANOI_LEAVE_OUT("the test of a render without libsndfile",
                    "it hides the library in a mount namespace, which needs root and unshare(1)");
  }
  folder_.write("empty", "");
  const std::string file = folder_.file("run.wav");
  ProcessOptions options = render_options(file, "1");
  options.launcher = {"/usr/bin/unshare", "--mount", "/bin/sh", "-c",
                      "mount --bind '" + folder_.file("empty") + "' '" + library + "' && exec \"$0\" \"$@\""};
  const auto result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 1) << result.err;
  const auto lines = split_lines(result.err);
  ASSERT_EQ(lines.size(), 2U) << result.err;
  EXPECT_TRUE(lines[0].starts_with("hanoi: cannot render: libsndfile could not be loaded: " + library + ": "))
      << result.err;
  EXPECT_EQ(lines[1], "hanoi: install libsndfile (on Debian and Ubuntu: apt-get install libsndfile1)");
  EXPECT_EQ(result.out, "") << "no device listing: libsndfile comes first";
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"empty"});
  // A run that writes no file goes on without it.
  options.arguments = {"1"};
  const auto played = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(played.exit_status, 0) << played.err;
  EXPECT_EQ(played.out, "Found device: No Output\nMoving disc size 1/1 from 1 to 3\n");
}

// The frames that a render stopped at some point has: the run's clock stops
// at the end of a tone or of its gap, or where the run began.
bool ends_at_a_wait(std::size_t frames) {
  for (std::uint64_t move = 0; frames_of_moves(move) <= frames; ++move) {
    if (frames == frames_of_moves(move) || frames == frame_at(MOVE_MS * move + TONE_MS, FILE_RATE)) {
      return true;
    }
  }
  return false;
}

struct StopCase {
  std::string name;
  int signal;  // SIGPIPE: the test closes its end of standard output
  std::string jobs = "";  // the threads that mix it, where not as many as the processors
};

class RenderStop : public Render, public ::testing::WithParamInterface<StopCase> {};

// Stops `program` by `signal`, or for SIGPIPE by `close_pipe`, which closes
// the test's end of its standard output; what it did.
template <typename ClosePipe>
ProcessResult stop_by(RunningProcess& program, int signal, ClosePipe close_pipe) {
  if (signal == SIGPIPE) {
    close_pipe();
  } else {
    program.send(signal);
  }
  return program.finish();
}

TEST_P(RenderStop, LeavesAWholeFileOfWhatWasRenderedAndEndsByTheSignal) {
  const std::string file = folder_.file("long.wav");
  folder_.write("long.wav", "earlier");
  ProcessOptions options = render_options(file, "16");
  if (!GetParam().jobs.empty()) {
    options.arguments.insert(options.arguments.begin(), {"--jobs", GetParam().jobs});
  }
  RunningProcess program(HANOI_PROGRAM, options);
  ASSERT_TRUE(program.wait_for_lines(20, 20s)) << program.err();
  const auto result = stop_by(program, GetParam().signal, [&program] { program.close_stdout(); });
  EXPECT_EQ(result.signal, GetParam().signal) << "status " << result.exit_status << "\n" << result.err;

  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"long.wav"});
  EXPECT_EQ(wave_header_fault(file), std::nullopt);
  const auto stereo = read_stereo(file);
  ASSERT_TRUE(stereo);
  EXPECT_GE(stereo->left.size(), frames_of_moves(18));
  EXPECT_TRUE(ends_at_a_wait(stereo->left.size())) << stereo->left.size() << " frames";
  if (GetParam().signal != SIGPIPE) {
    // The moves before the last line printed are in the file, and the last
    // one's tone at most: the stop may have come before it began.
    const std::size_t moves = split_lines(result.out).size() - 1;
    EXPECT_GE(stereo->left.size(), frames_of_moves(moves - 1)) << moves << " moves";
    EXPECT_LE(stereo->left.size(), frames_of_moves(moves)) << moves << " moves";
  }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderStop,
                         ::testing::Values(StopCase{"Sigint", SIGINT}, StopCase{"Sigterm", SIGTERM},
                                           StopCase{"Sighup", SIGHUP}, StopCase{"ClosedPipe", SIGPIPE},
                                           StopCase{"SigintOnOneThread", SIGINT, "1"},
                                           StopCase{"SigintOnFourThreads", SIGINT, "4"},
                                           StopCase{"ClosedPipeOnOneThread", SIGPIPE, "1"},
                                           StopCase{"ClosedPipeOnFourThreads", SIGPIPE, "4"}),
                         [](const auto& test) { return test.param.name; });

// The earlier file that a render replaces goes when the new one takes its
// name, a large one in a process of its own that the program does not wait
// for: once that is done, the folder holds the new file alone.
TEST_F(Render, StoppedOverALargeEarlierFileLeavesTheNewFileAlone) {
  const std::string file = folder_.file("long.wav");
  folder_.write("long.wav", std::string(std::size_t{4} << 20U, 'e'));
  RunningProcess program(HANOI_PROGRAM, render_options(file, "16"));
  ASSERT_TRUE(program.wait_for_lines(20, 20s)) << program.err();
  program.send(SIGINT);
  const auto result = program.finish();
  EXPECT_EQ(result.signal, SIGINT) << "status " << result.exit_status << "\n" << result.err;
  EXPECT_EQ(wave_header_fault(file), std::nullopt);
  // A hang guard, not a bound: the earlier file goes within microseconds.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (files_in(folder_.path()).size() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"long.wav"});
}

// Whether the file system of `folder` makes files without a name (O_TMPFILE).
bool makes_unnamed_files(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (descriptor < 0) {
    return false;
  }
  close(descriptor);
  return true;
}

// A process killed outright cannot clean up: what it was writing has no name
// until it is finished, and goes with it.
TEST_F(Render, KilledOutrightLeavesNothingBehindAndTheEarlierFile) {
  if (!makes_unnamed_files(folder_.path())) {
    HANOI_LEAVE_OUT("the test of a render killed outright",
                    "the test folder's file system makes no file without a name (O_TMPFILE)");
  }
  const std::string file = folder_.file("long.wav");
  folder_.write("long.wav", "earlier");
  RunningProcess program(HANOI_PROGRAM, render_options(file, "16"));
  ASSERT_TRUE(program.wait_for_lines(20, 20s)) << program.err();
  program.send(SIGKILL);
  const auto result = program.finish();
  EXPECT_EQ(result.signal, SIGKILL) << "status " << result.exit_status << "\n" << result.err;
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"long.wav"});
  EXPECT_EQ(read_file(file), "earlier");
}

// Where the file system makes no file without a name, the file has its
// hidden name from the start, as short as the other: a render goes on as
// ever, into a name as long as any, and one killed outright leaves that
// name, which the manual page tells of.
TEST_F(Render, WhereNoFileCanBeWithoutANameItHasAShortHiddenOne) {
  const std::string name = std::string(251, 'n') + ".wav";
  folder_.write(name, "earlier");
  ProcessOptions options = render_options(folder_.file(name), "1");
  preload(options, WITHOUT_UNNAMED_FILES);
  const auto rendered = run_process(HANOI_PROGRAM, options);
  ASSERT_EQ(rendered.exit_status, 0) << rendered.err;
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{name});
  EXPECT_EQ(wave_header_fault(folder_.file(name)), std::nullopt);

  options.arguments = {"--render", folder_.file(name), "16"};
  RunningProcess program(HANOI_PROGRAM, options);
  ASSERT_TRUE(program.wait_for_lines(20, 20s)) << program.err();
  program.send(SIGKILL);
  EXPECT_EQ(program.finish().signal, SIGKILL);
  const auto left = files_in(folder_.path());
  ASSERT_EQ(left.size(), 2U);
  EXPECT_TRUE(left.contains(name));
  const std::string hidden = left.begin()->starts_with(".") ? *left.begin() : *left.rbegin();
  EXPECT_TRUE(hidden.starts_with(".hanoi-")) << hidden;
  EXPECT_EQ(hidden.size(), std::string(".hanoi-XXXXXX").size()) << hidden;
}

class RenderNameLength : public Render, public ::testing::WithParamInterface<std::size_t> {};

// Whatever name the folder takes, up to the most bytes a name may have, takes
// a render: its temporary name does not grow with it.
TEST_P(RenderNameLength, RendersIntoAFileOfANameThatLong) {
  const std::size_t most = static_cast<std::size_t>(pathconf(folder_.path().c_str(), _PC_NAME_MAX));
  ASSERT_GE(most, GetParam());
  const std::string name = std::string(GetParam() - 4, 'n') + ".wav";
  folder_.write(name, "earlier");
  const auto result = render(folder_.file(name), "1");
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{name});
  const auto stereo = read_stereo(folder_.file(name));
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->left.size(), frames_of_moves(1));
}

INSTANTIATE_TEST_SUITE_P(Render, RenderNameLength, ::testing::Values(200, 248, 255),
                         [](const auto& test) { return "Bytes" + std::to_string(test.param); });

// A standard output that takes the device line and then blocks: a pipe of
// the least capacity, all but its last buffer filled, so that the line takes
// that one and the pipe is then full, whatever is still to come. The test
// holds its read end.
class PipeFullAfterOneLine {
 public:
  explicit PipeFullAfterOneLine(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0 || (read_end_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      refusal_ = std::strerror(errno);
      return;
    }
    const int write_end = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const int capacity = fcntl(write_end, F_SETPIPE_SZ, static_cast<int>(page));
    if (capacity <= 0) {
      refusal_ = std::strerror(errno);
    }
    const std::string full_buffer(page, 'x');
    for (std::size_t filled = page; filled < static_cast<std::size_t>(std::max(capacity, 0)); filled += page) {
      if (::write(write_end, full_buffer.data(), full_buffer.size()) != static_cast<ssize_t>(page)) {
        refusal_ = std::strerror(errno);
      }
      held_ += page;
    }
    close(write_end);
  }
  PipeFullAfterOneLine(const PipeFullAfterOneLine&) = delete;
  PipeFullAfterOneLine& operator=(const PipeFullAfterOneLine&) = delete;
  ~PipeFullAfterOneLine() { close_read_end(); }

  const std::optional<std::string>& refusal() const { return refusal_; }

  // Waits until the pipe holds `bytes` more than it was filled with; false
  // past the hang guard.
  [[nodiscard]] bool wait_for(std::size_t bytes) const {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    int held = 0;
    while (ioctl(read_end_, FIONREAD, &held) == 0 && static_cast<std::size_t>(held) < held_ + bytes) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(1ms);
    }
    return static_cast<std::size_t>(held) == held_ + bytes;
  }

  void close_read_end() {
    if (read_end_ >= 0) {
      close(std::exchange(read_end_, -1));
    }
  }

 private:
  int read_end_ = -1;
  std::size_t held_ = 0;
  std::optional<std::string> refusal_;
};

class RenderStopBeforeTheFirstMove : public Render, public ::testing::WithParamInterface<StopCase> {};

// A render that ends before its first move has no sound to put in place of
// the earlier file, which stays as it was, and none is made where there was
// none.
TEST_P(RenderStopBeforeTheFirstMove, LeavesTheEarlierFileAlone) {
  const std::string file = folder_.file("run.wav");
  folder_.write("run.wav", "earlier");
  PipeFullAfterOneLine moves(folder_.file("moves"));
  if (moves.refusal()) {
    HANOI_LEAVE_OUT("the render tests of a stop before the first move",
                    "no pipe of the least capacity: " + *moves.refusal());
  }
  ProcessOptions options = render_options(file, "12");
  options.stdout_path = folder_.file("moves");
  RunningProcess program(HANOI_PROGRAM, options);
  // The device line is in; the first move's line cannot be.
  ASSERT_TRUE(moves.wait_for(std::string("Found device: No Output\n").size())) << program.err();
  const auto result = stop_by(program, GetParam().signal, [&moves] { moves.close_read_end(); });
  EXPECT_EQ(result.signal, GetParam().signal) << "status " << result.exit_status << "\n" << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(files_in(folder_.path()), (std::set<std::string>{"moves", "run.wav"}));
  EXPECT_EQ(read_file(file), "earlier");
}

INSTANTIATE_TEST_SUITE_P(Render, RenderStopBeforeTheFirstMove,
                         ::testing::Values(StopCase{"Sigterm", SIGTERM}, StopCase{"ClosedPipe", SIGPIPE}),
                         [](const auto& test) { return test.param.name; });

// A file system of its own, mounted on a folder of the test's while it lives,
// where the test may mount one: as root.
class Mount {
 public:
  Mount(const std::string& folder, const std::string& options) : folder_(folder) {
    std::filesystem::create_directory(folder);
    if (geteuid() != 0) {
      refusal_ = "the tests do not run as root";
    } else if (mount("hanoi-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      refusal_ = std::strerror(errno);
    }
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  ~Mount() {
    if (!refusal_) {
      umount(folder_.c_str());
    }
  }

  // Why the file system could not be mounted, if it could not.
  const std::optional<std::string>& refusal() const { return refusal_; }
  // Makes it read-only from now on.
  [[nodiscard]] bool make_read_only() const {
    return mount("hanoi-test", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string folder_;
  std::optional<std::string> refusal_;
};

// What each failure to write must leave: a message naming the file and the
// reason, no temporary file, and the earlier file as it was.
void expect_failed_render(const ProcessResult& result, const std::string& folder, const std::string& file,
                          const std::string& reason) {
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_NE(result.err.find("hanoi: cannot write \"" + file + "\": "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
  EXPECT_EQ(files_in(folder), std::set<std::string>{std::filesystem::path(file).filename().string()});
  EXPECT_EQ(read_file(file), "earlier");
}

TEST_F(Render, FailsInAFolderThatCannotBeWrittenLeavingTheEarlierFile) {
  const std::string folder = folder_.file("read-only");
  const Mount mounted(folder, "size=1m,mode=0755");
  if (mounted.refusal()) {
    HANOI_LEAVE_OUT("the render tests on a file system of their own", "it cannot be mounted: " + *mounted.refusal());
  }
  folder_.write(std::filesystem::path(folder).filename().string() + "/run.wav", "earlier");
  ASSERT_TRUE(mounted.make_read_only()) << std::strerror(errno);
  const auto result = render(folder + "/run.wav", "2");
  expect_failed_render(result, folder, folder + "/run.wav", std::strerror(EROFS));
  EXPECT_EQ(result.out, "") << "the file comes before the audio";
}

struct FullDiskCase {
  std::string extension;  // of a format that compresses
  std::uint32_t discs;
  std::string disk_size;
  // Whether every move gets into the file's encoder, and the disk fills with
  // its last writes, of what it held back until the close.
  bool full_at_the_close;
};

class RenderFullDisk : public Render, public ::testing::WithParamInterface<FullDiskCase> {};

// A compressed file's size is not known before it is written: the disk fills
// during the run, in a write of the encoder's that it may not check, or in
// its last ones at the close. Each is noticed, and said as a full disk, with
// the room the file needed and what was free.
TEST_P(RenderFullDisk, FailsLeavingTheEarlierFileAndSaysTheRoom) {
  const FullDiskCase& test = GetParam();
  const std::string folder = folder_.file("small");
  const Mount mounted(folder, "size=" + test.disk_size + ",mode=0755");
  if (mounted.refusal()) {
    HANOI_LEAVE_OUT("the render tests on a file system of their own", "it cannot be mounted: " + *mounted.refusal());
  }
  const std::string name = "run." + test.extension;
  folder_.write(std::filesystem::path(folder).filename().string() + "/" + name, "earlier");
  const auto result = render(folder + "/" + name, std::to_string(test.discs));
  // A format that this libsndfile cannot write is refused before the file.
  if (result.exit_status == 64) {
    HANOI_LEAVE_OUT("the full-disk render in ." + test.extension, "this libsndfile cannot write it");
  }
  expect_failed_render(result, folder, folder + "/" + name,
                       std::string(std::strerror(ENOSPC)) + ": the file needs at least ");
  EXPECT_NE(result.err.find(" kB, and its file system had "), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with(" kB free\n")) << result.err;
  EXPECT_EQ(split_lines(result.err).size(), 1U) << result.err;
  // The device line and the move lines: a run that fails on the way ends at
  // the failure rather than carrying on without its file.
  const std::uint64_t moves = (std::uint64_t{1} << test.discs) - 1;
  if (test.full_at_the_close) {
    EXPECT_EQ(split_lines(result.out).size(), moves + 1);
  } else {
    EXPECT_LT(split_lines(result.out).size(), moves + 1);
  }
}

// 7 discs, 127 moves and 21 seconds of sound, are far more than 64 kB holds,
// even compressed; a few discs' are a little more than the one or two pages
// of an 8 or 12 kB disk that the earlier file leaves. (Vorbis is not given
// less room than its first pages take: libsndfile then writes them again at
// the close, and loses the memory of the first.)
INSTANTIATE_TEST_SUITE_P(Render, RenderFullDisk,
                         ::testing::Values(FullDiskCase{"flac", 7, "64k", false}, FullDiskCase{"ogg", 7, "64k", false},
                                           FullDiskCase{"opus", 7, "64k", false}, FullDiskCase{"mp3", 7, "64k", false},
                                           FullDiskCase{"flac", 2, "12k", true}, FullDiskCase{"ogg", 3, "12k", true},
                                           FullDiskCase{"opus", 2, "8k", true}, FullDiskCase{"mp3", 2, "8k", true}),
                         [](const auto& test) {
                           return readable_name(test.param.extension) +
                                  (test.param.full_at_the_close ? "FullAtTheClose" : "FullOnTheWay");
                         });

// A WAV file's size is known before the run: one that the disk cannot hold is
// refused before any audio or file is touched.
TEST_F(Render, RefusesAFileTooLargeForItsFileSystemAtOnce) {
  const std::string folder = folder_.file("small");
  const Mount mounted(folder, "size=64k,mode=0755");
  if (mounted.refusal()) {
    HANOI_LEAVE_OUT("the render tests on a file system of their own", "it cannot be mounted: " + *mounted.refusal());
  }
  folder_.write(std::filesystem::path(folder).filename().string() + "/run.wav", "earlier");
  // 63 moves of 16-bit stereo, in megabytes to a tenth, as the program says
  // a size.
  const auto result = render(folder + "/run.wav", "6");
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.out, "") << "no device listing: OpenAL was not loaded";
  std::array<char, 16> needed{};
  std::snprintf(needed.data(), needed.size(), "%.1f MB", static_cast<double>(sixteen_bit_stereo_bytes(63)) / 1e6);
  const std::string said = "hanoi: cannot render into \"" + folder + "/run.wav\": the file needs " +
                           needed.data() + ", and its file system has ";
  EXPECT_EQ(result.err.rfind(said, 0), 0U) << result.err;
  EXPECT_TRUE(result.err.ends_with(" kB free\n")) << result.err;
  EXPECT_EQ(files_in(folder), std::set<std::string>{"run.wav"});
  EXPECT_EQ(read_file(folder + "/run.wav"), "earlier");
}

struct TargetCase {
  std::string name;
  std::string target;  // within the test's folder
  std::string reason;
};

class RenderTarget : public Render, public ::testing::WithParamInterface<TargetCase> {};

// What can never take a render is refused before anything is loaded or made.
TEST_P(RenderTarget, ThatCannotTakeAFileIsRefusedAtOnce) {
  std::filesystem::create_directory(folder_.file("sounds"));
  const std::string target = folder_.file(GetParam().target);
  const auto result = render(target, "2");
  EXPECT_EQ(result.exit_status, 64) << result.err;
  EXPECT_EQ(result.out, "") << "no device listing: OpenAL was not loaded";
  std::string reason = GetParam().reason;
  if (const auto folder = reason.find("FOLDER"); folder != std::string::npos) {
    reason.replace(folder, 6, folder_.path());
  }
  EXPECT_EQ(result.err, "hanoi: cannot render into \"" + target + "\": " + reason + "\n");
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"sounds"});
  EXPECT_TRUE(std::filesystem::is_empty(folder_.file("sounds")));
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderTarget,
    ::testing::Values(
        TargetCase{"Folder", "sounds", "it is a folder; name a file, such as \"FOLDER/sounds/hanoi.wav\""},
        TargetCase{"FolderWithSlash", "sounds/", "it is a folder; name a file, such as \"FOLDER/sounds/hanoi.wav\""},
        TargetCase{"MissingFolderWithSlash", "gone/",
                   "it is a folder; name a file, such as \"FOLDER/gone/hanoi.wav\""}),
    [](const auto& test) { return test.param.name; });

// What failed is the render into the file: no hint to write one instead.
TEST_F(Render, ALoopbackDeviceThatFailsNamesTheFileAndLeavesTheEarlierOne) {
  const std::string file = folder_.file("run.wav");
  folder_.write("run.wav", "earlier");
  FakeOptions options;
  options.options = {"--render", file};
  options.settings = {{"NULL_RESULT", "alcLoopbackOpenDeviceSOFT"}};
  const auto run = run_on_fake("2", options);
  EXPECT_EQ(run.process.exit_status, 1);
  EXPECT_EQ(run.process.err, "hanoi: cannot render into \"" + file + "\": MURVO ERROR: ALC Invalid Device\n");
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"run.wav"});
  EXPECT_EQ(read_file(file), "earlier");
}

// Mixed ahead on a thread, a tone that fails is said where it comes: after
// the lines of the moves before it, as on one thread.
TEST_F(Render, AToneThatFailsOnAThreadIsSaidAfterTheLinesBeforeIt) {
  const std::string file = folder_.file("run.wav");
  std::vector<ProcessResult> results;
  for (const std::string jobs : {"1", "3"}) {
    FakeOptions options;
    options.options = {"--jobs", jobs, "--render", file};
    options.settings = {{"AL_ERROR", fault_setting({"alGenSources", 5, 0xA004})}};
    results.push_back(run_on_fake("3", options).process);
  }
  for (const ProcessResult& result : results) {
    EXPECT_EQ(result.exit_status, 2) << result.err;
    EXPECT_EQ(result.err, results[0].err);
  }
  const auto lines = split_lines(results[1].out);
  ASSERT_EQ(lines.size(), 7U) << results[1].out;
  EXPECT_EQ(lines[5], "Moving disc size 1/1 from 2 to 1") << results[1].out;
  EXPECT_EQ(lines[6], "Failed to play sound: MURVO ERROR: AL Invalid Operation");
  EXPECT_EQ(results[1].out, results[0].out);
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{});
}

TEST_F(Render, AToneThatFailsEndsTheRenderWithoutItsFile) {
  const std::string file = folder_.file("run.wav");
  folder_.write("run.wav", "earlier");
  FakeOptions options;
  options.options = {"--render", file};
  options.settings = {{"AL_ERROR", fault_setting({"alGenSources", 2, 0xA004})}};
  const auto run = run_on_fake("2", options);
  EXPECT_EQ(run.process.exit_status, 2) << run.process.err;
  const auto lines = split_lines(run.process.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Failed to play sound: MURVO ERROR: AL Invalid Operation");
  EXPECT_NE(run.process.err.find("hanoi: cannot write \"" + file + "\": "), std::string::npos) << run.process.err;
  EXPECT_EQ(files_in(folder_.path()), std::set<std::string>{"run.wav"});
  EXPECT_EQ(read_file(file), "earlier");
}

}  // namespace
}  // namespace hanoi::testing
