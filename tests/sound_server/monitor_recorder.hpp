// What a sound server plays into its test sink, recorded from the sink's
// monitor by parec as raw samples, read all along through a pipe. (parec's own
// WAV mode, stopped by a signal, loses the start or the end of a recording.)
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound_server/sound_server.hpp"
#include "support/process.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {

// How long the server may hold the monitor's sound before it sends it. A
// small latency has the sound come in small pieces as it is played, rather
// than in lumps; at 10 ms PulseAudio sends two of its mixes at once in about
// one piece in five, and places a few of them a little late.
inline constexpr std::chrono::milliseconds SMALL_LATENCY{10};
// No latency asked: the server's default, as a recorder that asks for none
// gets it.
inline constexpr std::chrono::milliseconds DEFAULT_LATENCY{0};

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

  // Waits until the recording holds what the sink made up to `made`, which a
  // recorder at a large latency has only a while later (PipeWire's default
  // sends it 2 s late): true once it does. It began no sooner than the
  // recorder, so once it is as long as the time from there to `made`.
  [[nodiscard]] bool wait_for_sound_made_by(std::chrono::steady_clock::time_point made,
                                            std::chrono::milliseconds timeout) const;

  // Ends the recording and returns it, its two channels summed into one.
  // Once only.
  [[nodiscard]] Recording stop();

  // When the sink made the recording's first frame, as the times at which the
  // recording came tell: no frame comes before it is made, so it is at most
  // the earliest time of any piece less the frames before that piece's end.
  // As close as the server sends the frames after it made them: at a small
  // latency, within a few milliseconds.
  [[nodiscard]] std::chrono::steady_clock::time_point first_frame_made() const;

 private:
  void read(const std::stop_token& stop);

  // The time at which the recording had grown to `bytes`.
  struct Arrival {
    std::chrono::steady_clock::time_point at;
    std::size_t bytes;
  };

  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  RunningProcess parec_;
  std::atomic<std::size_t> bytes_read_{0};
  mutable std::mutex arrivals_lock_;
  std::vector<Arrival> arrivals_;
  std::jthread reader_;  // declared last, so that it stops before parec goes
};

}  // namespace hanoi::testing
