// What a sound server plays into its test sink, recorded from the sink's
// monitor by parec as raw samples, read all along through a pipe. (parec's own
// WAV mode, stopped by a signal, loses the start or the end of a recording.)
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "sound_server/sound_server.hpp"
#include "support/process.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {

// How long the server may hold the monitor's sound before it sends it. A
// small latency has the sound come in small pieces as it is played, rather
// than in lumps; at 10 ms PulseAudio sends two of its mixes at once in about
// one piece in five, and places a few of them a little late.
inline constexpr std::chrono::milliseconds SMALL_LATENCY{10};

// Records from construction until stop(); parec is killed and waited for
// when this goes, if it still runs. The monitor is that of TEST_SINK, or of
// the sink named `sink`.
class MonitorRecorder {
 public:
  explicit MonitorRecorder(const SoundServer& server, std::chrono::milliseconds latency = SMALL_LATENCY,
                           const std::string& sink = TEST_SINK);
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;
  ~MonitorRecorder() = default;

  // Waits until the sink's sound flows, which takes parec a moment: true once
  // a tenth of a second of it has come.
  [[nodiscard]] bool wait_for_sound(std::chrono::milliseconds timeout) const;

  // Ends the recording and returns it, its two channels summed into one.
  // Once only.
  [[nodiscard]] Recording stop();

 private:
  void read(const std::stop_token& stop);

  RunningProcess parec_;
  std::atomic<std::size_t> bytes_read_{0};
  std::jthread reader_;  // declared last, so that it stops before parec goes
};

}  // namespace hanoi::testing
