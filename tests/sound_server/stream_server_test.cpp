// A render streamed into paplay through a pipe and heard on a private
// PulseAudio: every tone of the run, whole, at its disc's pitch.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "sound_server/heard_run.hpp"
#include "sound_server/monitor_recorder.hpp"
#include "sound_server/sound_server.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/shell.hpp"

namespace hanoi::testing {
namespace {

using namespace std::chrono_literals;

TEST(StreamIntoPaplay, HearsEveryToneOfThePipedRun) {
  if (std::string(PAPLAY).empty()) {
    HANOI_LEAVE_OUT_MISSING("the test of a stream played by paplay", "paplay is not installed");
  }
  std::optional<SoundServer> server;
  start_server(ServerKind::PulseAudio, server);
  // start_server can return with the optional still empty, and everything below dereferences it.
  if (!server) {
    return;
  }
  // Recording has to be under way before the pipe starts, or the first tone could be missed.
  MonitorRecorder recorder(*server);
  ASSERT_TRUE(recorder.wait_for_sound(10s)) << server->log();
  // With pipefail a failed render fails the whole pipe, even when paplay itself ends with status
  // 0.
  ProcessOptions options =
      server->client({"-o", "pipefail", "-c", program_in_shell() + " --render - 3 2>/dev/null | '" PAPLAY "'"});
  // Keeps the program's own OpenAL Soft off the server, so the tones heard can only have come
  // through paplay.
  options.environment["ALSOFT_DRIVERS"] = "null";
  const auto played = run_process("/bin/bash", options);
  ASSERT_EQ(played.exit_status, 0) << played.err << server->log();
  ASSERT_TRUE(recorder.wait_for_sound_made_by(Clock::now() + 300ms, 10s));
  const auto tones = find_tones(recorder.stop());
  // Three discs take 2^3 - 1 = 7 moves; a missing or split tone would pair later ones with the
  // wrong disc.
  ASSERT_EQ(tones.size(), 7U) << describe(tones);
  for (std::size_t move = 1; move <= tones.size(); ++move) {
    SCOPED_TRACE("move " + std::to_string(move));
    expect_heard_whole(tones[move - 1], disc_of_move(move));
  }
}

}  // namespace
}  // namespace hanoi::testing
