// The real program on the real OpenAL Soft's wave writer, ended in the ways
// that a user's terminal, pipe or disk ends it: two signals at once, a closed
// pipe and a signal together, a write held by a full pipe, a full disk, a
// closed pipe with SIGPIPE ignored, and standard error closed from the start.
// Every one of these ends releases the output first, so the writer completes
// the WAV file's header: the sizes it gives reach exactly to the file's end.
//
// Racy cases run 20 times at once. Each test prints what it saw on lines that
// begin "[ figures  ]".

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/left_out.hpp"
#include "support/process.hpp"
#include "pace.hpp"
#include "support/scratch_folder.hpp"
#include "wave/recording.hpp"
#include "wave/wave_writer.hpp"

namespace hanoi::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int REPETITIONS = 20;
// A move's line comes every tone and its gap.
constexpr std::chrono::milliseconds MOVE_TIME{MOVE_MS};

std::string signal_name(int number) {
  const char* name = sigabbrev_np(number);
  return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(number);
}

std::string how_it_ended(const ProcessResult& result) {
  return result.signal != 0 ? signal_name(result.signal) : "status " + std::to_string(result.exit_status);
}

// Sends `number` unless the process has already gone.
void send_if_there(const RunningProcess& process, int number) { ::kill(process.pid(), number); }

struct Ended {
  ProcessResult result;
  std::optional<std::string> header_fault;
  std::size_t wave_bytes = 0;
};

// Runs the program `REPETITIONS` times at once, each on a writer of its own,
// has `stop` end each once its second move line is out, and gives how each
// ended and the state of its WAV file.
std::vector<Ended> stop_runs_at_once(const std::vector<std::string>& command,
                                     const std::function<void(RunningProcess&)>& stop) {
  std::vector<WaveWriterRun> writers(REPETITIONS);
  std::vector<std::unique_ptr<RunningProcess>> processes;
  for (const WaveWriterRun& writer : writers) {
    ProcessOptions options = writer.program_options({command.begin() + 1, command.end()});
    processes.push_back(std::make_unique<RunningProcess>(command.front(), options));
  }
  std::vector<Ended> ended(REPETITIONS);
  std::vector<std::thread> stoppers;
  for (std::size_t run = 0; run < processes.size(); ++run) {
    stoppers.emplace_back([&, run] {
      RunningProcess& process = *processes[run];
      if (process.wait_for_lines(3, 20s)) {
        stop(process);
      }
      ended[run].result = process.finish();
      ended[run].header_fault = wave_header_fault(writers[run].wave_file());
      ended[run].wave_bytes = read_file(writers[run].wave_file()).size();
    });
  }
  for (std::thread& stopper : stoppers) {
    stopper.join();
  }
  return ended;
}

// How many runs ended each way, for the figures.
std::string tally(const std::vector<Ended>& ended) {
  std::map<std::string, int> counts;
  for (const Ended& run : ended) {
    ++counts[how_it_ended(run.result)];
  }
  std::string text;
  for (const auto& [how, count] : counts) {
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " by " + how;
  }
  return text;
}

struct DoubleStop {
  const char* name;
  std::function<void(RunningProcess&)> stop;
  std::vector<int> first;  // the signals that may have come first
};

void PrintTo(const DoubleStop& stop, std::ostream* out) { *out << stop.name; }

class TwoStopsAtOnce : public ::testing::TestWithParam<DoubleStop> {};

TEST_P(TwoStopsAtOnce, LeaveAWholeFileAndEndByTheFirst) {
  const std::vector<Ended> ended = stop_runs_at_once({HANOI_PROGRAM, "8"}, GetParam().stop);
  for (const Ended& run : ended) {
    EXPECT_NE(std::find(GetParam().first.begin(), GetParam().first.end(), run.result.signal),
              GetParam().first.end())
        << "ended by " << how_it_ended(run.result) << "\n"
        << run.result.err;
    EXPECT_EQ(run.header_fault, std::nullopt);
    EXPECT_EQ(run.result.err, "");
  }
  std::printf("[ figures  ] %s, %d runs: %s; %zu whole WAV files, the first of %zu bytes\n", GetParam().name,
              REPETITIONS, tally(ended).c_str(),
              static_cast<std::size_t>(std::count_if(ended.begin(), ended.end(),
                                                     [](const Ended& run) { return !run.header_fault; })),
              ended.front().wave_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    WaveFileAfter, TwoStopsAtOnce,
    ::testing::Values(
        // A terminal that closes sends SIGHUP twice, about 1 ms apart.
        DoubleStop{"HangUpTwice",
                   [](RunningProcess& process) {
                     process.send(SIGHUP);
                     std::this_thread::sleep_for(1ms);
                     send_if_there(process, SIGHUP);
                   },
                   {SIGHUP}},
        DoubleStop{"InterruptWithTerminate",
                   [](RunningProcess& process) {
                     process.send(SIGINT);
                     send_if_there(process, SIGTERM);
                   },
                   {SIGINT}},
        // The pipe closes, and Ctrl-C comes about when the next line meets
        // the closed pipe: before it in some runs, after it in others.
        DoubleStop{"ClosedPipeThenInterrupt",
                   [](RunningProcess& process) {
                     process.close_stdout();
                     std::this_thread::sleep_for(MOVE_TIME + 3ms);
                     send_if_there(process, SIGINT);
                   },
                   {SIGPIPE, SIGINT}}),
    [](const auto& test) { return std::string(test.param.name); });

// The bytes waiting in the pipe whose read end is `fd`.
int bytes_waiting(int fd) {
  int bytes = 0;
  return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// The bytes that can be read from `fd` without blocking, read.
std::string read_what_is_there(int fd) {
  std::string text;
  std::array<char, 4096> chunk{};
  for (ssize_t got; (got = read(fd, chunk.data(), chunk.size())) > 0;) {
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return text;
}

// A pipe of one page whose reader stops reading after the device line and
// two moves: it takes one more line and then nothing, and the write of the
// next one waits for room that never comes, until SIGTERM.
TEST(WaveFileAfterAStop, WhileAWriteToAFullPipeWaits) {
  const WaveWriterRun writer;
  const std::string fifo = writer.folder().file("stdout");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const int read_end = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(read_end, 0) << std::strerror(errno);
  ASSERT_EQ(fcntl(read_end, F_SETPIPE_SZ, 4096), 4096) << std::strerror(errno);
  ProcessOptions options = writer.program_options({"8"});
  options.stdout_path = fifo;
  RunningProcess program(HANOI_PROGRAM, options);
  std::string read_so_far;
  const auto deadline = Clock::now() + 20s;
  while (split_lines(read_so_far).size() < 3 && Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    read_so_far += read_what_is_there(read_end);
  }
  ASSERT_EQ(split_lines(read_so_far).size(), 3U) << read_so_far;
  // Two moves' time: without the full pipe, two more lines would be out.
  std::this_thread::sleep_for(2 * MOVE_TIME);
  const int held = bytes_waiting(read_end);
  EXPECT_LE(held, static_cast<int>(std::string_view("Moving disc size 1/1 from 1 to 2\n").size()))
      << "the pipe took more than one line";
  program.send(SIGTERM);
  const auto signalled = Clock::now();
  const auto result = program.finish();
  const auto ended_after = std::chrono::duration<double, std::milli>(Clock::now() - signalled);
  close(read_end);
  EXPECT_EQ(result.signal, SIGTERM) << how_it_ended(result) << "\n" << result.err;
  EXPECT_EQ(wave_header_fault(writer.wave_file()), std::nullopt);
  std::printf("[ figures  ] held by a full pipe with %d bytes in it; ended by %s %.1f ms after SIGTERM, "
              "leaving a whole WAV file of %zu bytes\n",
              held, how_it_ended(result).c_str(), ended_after.count(), read_file(writer.wave_file()).size());
}

// A tmpfs of one page, mounted for the test, where it may mount one.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(std::string path) : path_(std::move(path)) {
    if (mkdir(path_.c_str(), 0700) != 0 || mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4k") != 0) {
      refused_ = std::strerror(errno);
    }
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  ~SmallTmpfs() {
    if (refused_.empty()) {
      umount2(path_.c_str(), MNT_DETACH);
    }
  }

  // Why it could not be mounted; empty when it was.
  [[nodiscard]] const std::string& refused() const { return refused_; }

 private:
  std::string path_;
  std::string refused_;
};

void expect_whole_file_after_failure(const ProcessResult& result, const std::string& message,
                                     const std::string& wave_file) {
  EXPECT_EQ(result.exit_status, 1) << how_it_ended(result);
  EXPECT_EQ(result.err, message);
  EXPECT_EQ(wave_header_fault(wave_file), std::nullopt);
  std::printf("[ figures  ] ended by %s, leaving a whole WAV file of %zu bytes\n", how_it_ended(result).c_str(),
              read_file(wave_file).size());
}

// Standard output on a full disk: the device line and three moves fit in
// what is left of the file's one page, the fourth move's line does not.
TEST(WaveFileAfterAFailedWrite, OfStandardOutputOnAFullDisk) {
  const WaveWriterRun writer;
  const SmallTmpfs disk(writer.folder().file("disk"));
  if (!disk.refused().empty()) {
    HANOI_LEAVE_OUT("the full-disk test", "a tmpfs cannot be mounted here: " + disk.refused() + "; it needs root");
  }
  const std::string out = writer.folder().file("disk/out");
  write_file(out, std::string(4096 - 140, '.'));
  ProcessOptions options = writer.program_options({"8"});
  options.stdout_path = out;
  options.append_to_stdout_path = true;
  const auto result = run_process(HANOI_PROGRAM, options);
  expect_whole_file_after_failure(result, "hanoi: cannot write to standard output: No space left on device\n",
                                  writer.wave_file());
}

TEST(WaveFileAfterAFailedWrite, ToAClosedPipeWithSigpipeIgnored) {
  const WaveWriterRun writer;
  ProcessOptions options = writer.program_options({"8"});
  options.launcher = {"/bin/sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\""};
  RunningProcess program(HANOI_PROGRAM, options);
  ASSERT_TRUE(program.wait_for_lines(3, 20s)) << program.err();
  program.close_stdout();
  expect_whole_file_after_failure(program.finish(), "hanoi: cannot write to standard output: Broken pipe\n",
                                  writer.wave_file());
}

// With standard error closed, the WAV file would take its number, and what
// OpenAL Soft logs there would land inside the recording.
TEST(WaveFileWithStandardErrorClosed, KeepsWhatIsWrittenThereOutOfTheFile) {
  const WaveWriterRun writer;
  ProcessOptions options = writer.program_options({"3"});
  options.close_stderr = true;
  options.environment["ALSOFT_LOGLEVEL"] = "3";
  const auto result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 0) << how_it_ended(result);
  EXPECT_EQ(wave_header_fault(writer.wave_file()), std::nullopt);
  EXPECT_EQ(find_tones(read_recording(writer.wave_file())).size(), 7U);
}

}  // namespace
}  // namespace hanoi::testing
