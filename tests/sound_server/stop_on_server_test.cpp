// Stopping the real program on the real OpenAL Soft where a sound server holds
// it inside OpenAL: a private PulseAudio frozen (SIGSTOP, by its PID) before
// the run, in the middle of it and at its end, and a server of the test's own
// that takes connections and never answers; PipeWire's PulseAudio service
// frozen mid-run too. SIGINT (or SIGTERM) ends every run by that signal,
// STOP_ANSWER_TIME after it at the latest, and no line comes after it. Each
// state holds 20 runs at once, but for the frozen server, which holds as many
// as it can queue.
//
// Each test prints the median time from the signal to the end on a line that
// begins "[ figures  ]".

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/live_timing.hpp"
#include "pace.hpp"
#include "sound_server/heard_run.hpp"
#include "sound_server/sound_server.hpp"
#include "stop.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"
#include "tower_moves.hpp"

namespace hanoi::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int RUNS_AT_ONCE = 20;
// PulseAudio listens with a short backlog: of clients that connect at once,
// only the first few are queued until it accepts them (a frozen one never
// does), and the others are refused and fail to open the audio output.
constexpr int RUNS_ON_ONE_PULSEAUDIO = 5;

using Runs = std::vector<std::unique_ptr<RunningProcess>>;

Runs start_runs(const ProcessOptions& options, int count = RUNS_AT_ONCE) {
  Runs runs;
  for (int run = 0; run < count; ++run) {
    runs.push_back(std::make_unique<RunningProcess>(HANOI_PROGRAM, options));
  }
  return runs;
}

// Waits until every run has written `lines` lines.
void wait_for_lines(Runs& runs, std::size_t lines) {
  for (auto& run : runs) {
    ASSERT_TRUE(run->wait_for_lines(lines, 20s)) << run->out() << run->err();
  }
}

// The longest from a stop's signal to the end of a run that the tests take:
// the program's bound, with room for a loaded machine, and well short of a
// release that waits for a server that does not answer.
constexpr auto ENDED_AFTER_AT_MOST = STOP_ANSWER_TIME + 400ms;

// Sends `number` to every run at once, and expects each to end by it without
// another line, in time; prints the median time from the signal to the end.
void expect_each_ended_by(Runs& runs, int number, const std::string& state) {
  std::vector<double> ended_after(runs.size());
  std::vector<std::thread> stoppers;
  for (std::size_t index = 0; index < runs.size(); ++index) {
    stoppers.emplace_back([&, index] {
      RunningProcess& run = *runs[index];
      run.read_for(5ms);
      const std::string before = run.out();
      run.send(number);
      const auto signalled = Clock::now();
      const ProcessResult result = run.finish();
      ended_after[index] = std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
      EXPECT_EQ(result.signal, number) << state << ": status " << result.exit_status << "\n" << result.err;
      EXPECT_EQ(result.out, before) << state << ": a line came after the signal";
      const double longest = std::chrono::duration<double, std::milli>(ENDED_AFTER_AT_MOST).count();
      EXPECT_LE(ended_after[index], longest)
          << state << ": the run ended long after the signal";
    });
  }
  for (std::thread& stopper : stoppers) {
    stopper.join();
  }
  std::sort(ended_after.begin(), ended_after.end());
  std::printf("[ figures  ] %s: %zu runs ended %.1f ms after %s (median; %.1f to %.1f ms)\n", state.c_str(),
              ended_after.size(), ended_after[ended_after.size() / 2], sigabbrev_np(number), ended_after.front(),
              ended_after.back());
}

void expect_each_ended_by_sigint(Runs& runs, const std::string& state) { expect_each_ended_by(runs, SIGINT, state); }

// The server goes on again when the test is done, however it ends.
class Frozen {
 public:
  explicit Frozen(const SoundServer& server) : server_(server) { server_.freeze(); }
  Frozen(const Frozen&) = delete;
  Frozen& operator=(const Frozen&) = delete;
  ~Frozen() { server_.thaw(); }

 private:
  const SoundServer& server_;
};

// How long to leave the runs held before the stop: long enough that each is
// inside OpenAL waiting for the server, which answers a client in a few ms.
constexpr auto HELD_FOR = 300ms;

TEST(StoppedWhileTheServerIsFrozen, DuringTheSetUp) {
  const SoundServer server(ServerKind::PulseAudio);
  const Frozen frozen(server);
  Runs runs = start_runs(on_pulse_backend(server.client({"3"})), RUNS_ON_ONE_PULSEAUDIO);
  std::this_thread::sleep_for(HELD_FOR);
  expect_each_ended_by_sigint(runs, "frozen during the set-up");
}

// A server frozen mid-run, and the signal that stops the runs on it: the
// release waits for the server, which never answers.
struct FrozenMidRun {
  ServerKind kind;
  int signal;
};

class StoppedWhileTheServerIsFrozenMidRun : public ::testing::TestWithParam<FrozenMidRun> {};

TEST_P(StoppedWhileTheServerIsFrozenMidRun, EndsByTheSignalWithoutWaitingForTheRelease) {
  const auto [kind, number] = GetParam();
  std::optional<SoundServer> server;
  start_server(kind, server);
  if (!server) {
    return;
  }
  Runs runs = start_runs(on_pulse_backend(server->client({"6"})), RUNS_ON_ONE_PULSEAUDIO);
  // The device line and two moves.
  wait_for_lines(runs, 3);
  const Frozen frozen(*server);
  expect_each_ended_by(runs, number, server_name(kind) + " frozen mid-run");
}

INSTANTIATE_TEST_SUITE_P(SoundServer, StoppedWhileTheServerIsFrozenMidRun,
                         ::testing::Values(FrozenMidRun{ServerKind::PulseAudio, SIGINT},
                                           FrozenMidRun{ServerKind::PulseAudio, SIGTERM},
                                           FrozenMidRun{ServerKind::PipeWire, SIGINT}),
                         [](const auto& test) {
                           return server_name(test.param.kind) + sigabbrev_np(test.param.signal);
                         });

// Frozen in the gap after the one move, once its tone is out: the release
// after the wait for the output waits for the server.
TEST(StoppedWhileTheServerIsFrozen, AtTheEndOfTheRun) {
  if (!EMULATOR.empty()) {
    HANOI_LEAVE_OUT("the frozen-server stop test at the end of a run",
                    "under qemu-user on a loaded machine the program did not take this SIGINT within its release "
                    "time; the native build's suite runs it");
  }
  const SoundServer server(ServerKind::PulseAudio);
  Runs runs = start_runs(on_pulse_backend(server.client({"1"})), RUNS_ON_ONE_PULSEAUDIO);
  wait_for_lines(runs, 2);
  // Some way into the gap after the tone: the runs began a few ms apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(TONE_MS + GAP_MS * 3 / 8));
  const Frozen frozen(server);
  std::this_thread::sleep_for(HELD_FOR);
  expect_each_ended_by_sigint(runs, "frozen at the end");
}

// A server frozen mid-run for good, with no stop: its output stops playing,
// and the runs on it end as on a lost device, with status 2, the failure line
// last and the stop said, within a second of the clock's bound and without
// the release that the server would never answer. Frozen for less than the
// bound, it holds the runs up, and they go on to their end.
class FrozenWithoutAStop : public ::testing::TestWithParam<ServerKind> {
 protected:
  // Where the server does not start, the test ends here (start_server).
  void SetUp() override { start_server(GetParam(), server_); }

  // Each run started, its lines before the freeze waited for; `discs` enough
  // for the run to outlast the freeze.
  Runs start_runs_to_freeze(const std::string& discs) {
    Runs runs = start_runs(on_pulse_backend(server_->client({discs})), RUNS_ON_ONE_PULSEAUDIO);
    // The device line and two moves.
    wait_for_lines(runs, 3);
    return runs;
  }

  std::optional<SoundServer> server_;
};

constexpr auto ENDED_AFTER_THE_FREEZE_AT_MOST = LONGEST_STILL_CLOCK + 1s;

TEST_P(FrozenWithoutAStop, ForGoodEndsTheRunsAsALostDeviceWithoutTheRelease) {
  Runs runs = start_runs_to_freeze("8");
  const Frozen frozen(*server_);
  const auto froze = Clock::now();
  std::vector<double> ended_after;
  for (auto& run : runs) {
    const ProcessResult result = run->finish();
    ended_after.push_back(std::chrono::duration<double>(Clock::now() - froze).count());
    EXPECT_EQ(result.exit_status, 2) << "signal " << result.signal << "\n" << result.err;
    EXPECT_EQ(result.err, "hanoi: the sound output has stopped playing: its clock has stood still for 2 s\n");
    const auto lines = split_lines(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Failed to play sound: MURVO ERROR: ALC Invalid Device");
  }
  std::sort(ended_after.begin(), ended_after.end());
  for (const double seconds : ended_after) {
    EXPECT_LE(seconds, std::chrono::duration<double>(ENDED_AFTER_THE_FREEZE_AT_MOST).count())
        << "a run ended long after the server froze";
  }
  std::printf("[ figures  ] %s frozen for good: %zu runs ended %.3f s after the freeze (median; %.3f to %.3f s)\n",
              server_name(GetParam()).c_str(), ended_after.size(), ended_after[ended_after.size() / 2],
              ended_after.front(), ended_after.back());
}

TEST_P(FrozenWithoutAStop, ForLessThanTheBoundHoldsTheRunsUpAndTheyGoOn) {
  Runs runs = start_runs_to_freeze("4");
  {
    const Frozen frozen(*server_);
    std::this_thread::sleep_for(LONGEST_STILL_CLOCK / 2);
  }
  for (auto& run : runs) {
    const ProcessResult result = run->finish();
    EXPECT_EQ(result.exit_status, 0) << "signal " << result.signal << "\n" << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(split_lines(result.out).size(), 1 + number_of_moves(4)) << result.out;
  }
}

INSTANTIATE_TEST_SUITE_P(SoundServer, FrozenWithoutAStop,
                         ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         [](const auto& test) { return server_name(test.param); });

// A unix socket that takes connections into its backlog and never reads.
class SilentServer {
 public:
  explicit SilentServer(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_un address = unix_address(path);
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 2 * RUNS_AT_ONCE) != 0) {
      throw std::runtime_error("a silent server at " + path + ": " + std::strerror(errno));
    }
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  ~SilentServer() { ::close(socket_); }

 private:
  int socket_;
};

TEST(StoppedWhileTheServerNeverAnswers, DuringTheSetUp) {
  const ScratchFolder folder;
  const SilentServer server(folder.file("native"));
  Runs runs = start_runs(on_pulse_backend(pulse_client(folder.path(), {"3"})));
  std::this_thread::sleep_for(HELD_FOR);
  expect_each_ended_by_sigint(runs, "never-answering server");
}

}  // namespace
}  // namespace hanoi::testing
