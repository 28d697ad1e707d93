/*
 * Runs parec on a sink's monitor and gathers its raw samples on a thread that starts with the
 * object. While that thread runs, it alone works with the process; callers see its progress
 * through an atomic byte count and a list of arrival times kept under a lock. stop() joins the
 * thread before it takes the process over, and the arrivals stay, so the first frame can be timed
 * afterwards too.
 */
#include "sound_server/monitor_recorder.hpp"

#include <signal.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>
#include <string>

namespace hanoi::testing {

namespace {

using namespace std::chrono_literals;

constexpr double RATE = 44'100.0;
constexpr std::size_t CHANNELS = 2;
// Two bytes a sample: 44,100 * 2 * 2 = 176,400.
constexpr std::size_t BYTES_PER_SECOND = static_cast<std::size_t>(RATE) * CHANNELS * 2;

// How long the reader reads before it says how much has come, and how often
// wait_for_sound looks.
constexpr auto READ_SLICE = 5ms;

ProcessOptions parec_of(const SoundServer& server, std::chrono::milliseconds latency, const std::string& sink) {
  std::vector<std::string> arguments{"-d", sink + ".monitor", "--raw", "--format=s16le",
                                     "--rate=" + std::to_string(static_cast<int>(RATE)),
                                     "--channels=" + std::to_string(CHANNELS)};
  if (latency != DEFAULT_LATENCY) {
    arguments.push_back("--latency-msec=" + std::to_string(latency.count()));
  }
  return server.client(std::move(arguments));
}

}  // namespace

// Members are initialised in the order of their declaration: started_ is set before parec is
// launched, and the thread starts once all that it uses is there.
MonitorRecorder::MonitorRecorder(const SoundServer& server, std::chrono::milliseconds latency,
                                 const std::string& sink)
    : parec_(PAREC, parec_of(server, latency, sink)), reader_([this](const std::stop_token& stop) { read(stop); }) {}

void MonitorRecorder::read(const std::stop_token& stop) {
  while (!stop.stop_requested() && parec_.streams_open()) {
    parec_.read_for(READ_SLICE);
    const std::size_t bytes = parec_.out().size();
    if (bytes > bytes_read_) {
      const std::lock_guard<std::mutex> hold(arrivals_lock_);
      arrivals_.push_back({std::chrono::steady_clock::now(), bytes});
    }
    // Set after the arrival is listed, so a caller that has seen the count grow finds an arrival
    // to time.
    bytes_read_ = bytes;
  }
}

bool MonitorRecorder::wait_for_sound(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (bytes_read_ < BYTES_PER_SECOND / 10) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(READ_SLICE);
  }
  return true;
}

Recording MonitorRecorder::stop() {
  if (!reader_.joinable()) {
    throw std::logic_error("the recording has been stopped already");
  }
  reader_.request_stop();
  reader_.join();
  parec_.send(SIGKILL);
  const auto parec = parec_.finish();
  return raw_s16le_recording(parec.out, CHANNELS, RATE);
}

bool MonitorRecorder::wait_for_sound_made_by(std::chrono::steady_clock::time_point made,
                                             std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The bytes as a length of time: 352,800 of them are 2 s, which covers what was made up to 2 s
  // after started_.
  while (started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(static_cast<double>(bytes_read_) /
                                                                static_cast<double>(BYTES_PER_SECOND))) <
         made) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(READ_SLICE);
  }
  return true;
}

std::chrono::steady_clock::time_point MonitorRecorder::first_frame_made() const {
  const std::lock_guard<std::mutex> hold(arrivals_lock_);
  if (arrivals_.empty()) {
    throw std::logic_error("no recording to time: nothing came");
  }
  // An arrival at 0.130 s with 17,640 bytes, which are 4,410 frames or 0.1 s, puts the first frame
  // at 0.030 s at the latest. A piece that was held up gives a later time, so the smallest is the
  // closest.
  auto earliest = std::chrono::steady_clock::time_point::max();
  for (const Arrival& arrival : arrivals_) {
    const auto frames = static_cast<double>(arrival.bytes / (CHANNELS * 2));
    earliest = std::min(earliest, arrival.at - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(frames / RATE)));
  }
  return earliest;
}

}  // namespace hanoi::testing
