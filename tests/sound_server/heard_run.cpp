#include "sound_server/heard_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tones.hpp"

namespace hanoi::testing {

namespace {

using namespace std::chrono_literals;

// The samples are made at 44,000 a second and declared at 44,100, so a tone
// sounds that much sharp. OpenAL Soft lowers it again by the Doppler shift of
// the listener, at (1, 4, 5) and moving at 2.5 units a second along x: it
// moves away from the source at the origin at 2.5/sqrt(42) along the line
// between them, against sound at 343.3.
const double HEARD_PITCH_FACTOR = 44'100.0 / 44'000.0 * (343.3 - 2.5 / std::sqrt(42.0)) / 343.3;
constexpr double PITCH_TOLERANCE = 0.002;   // of the pitch
constexpr double LENGTH_TOLERANCE = 0.002;  // seconds

}  // namespace

HeardRun hear_run(const SoundServer& server, const std::string& discs,
                  const std::vector<std::chrono::milliseconds>& latencies) {
  std::vector<std::unique_ptr<MonitorRecorder>> recorders;
  for (const auto latency : latencies) {
    recorders.push_back(std::make_unique<MonitorRecorder>(server, latency));
    if (!recorders.back()->wait_for_sound(10s)) {
      throw std::runtime_error("no sound came from the sink's monitor within 10 s; the server logged:\n" +
                               server.log());
    }
  }
  auto program = run_process(HANOI_PROGRAM, on_pulse_backend(server.client({discs})));
  // What the server still holds when the program ends plays out meanwhile.
  std::this_thread::sleep_for(600ms);
  HeardRun heard{std::move(program), {}, {}};
  for (const auto& recorder : recorders) {
    heard.heard.push_back(find_tones(recorder->stop()));
  }
  heard.tones = heard.heard.front();
  return heard;
}

std::string describe(const std::vector<Tone>& tones) {
  std::string text = std::to_string(tones.size()) + " tones:\n";
  for (const Tone& tone : tones) {
    std::array<char, 128> line{};
    std::snprintf(line.data(), line.size(), "  at %7.1f ms: %5.1f ms of %7.2f Hz, ending at %.2f of its peak\n",
                  tone.start * 1e3, tone.length * 1e3, tone.frequency, tone.end_level);
    text += line.data();
  }
  return text;
}

void expect_heard_whole(const Tone& tone, std::uint32_t disc) {
  const double pitch = note_frequency(disc) * HEARD_PITCH_FACTOR;
  EXPECT_NEAR(tone.frequency, pitch, pitch * PITCH_TOLERANCE) << "the tone of disc " << disc;
  EXPECT_NEAR(tone.length, TONE_SECONDS, LENGTH_TOLERANCE);
  EXPECT_FALSE(ends_abruptly(tone)) << "it ends at " << tone.end_level << " of its peak";
}

std::uint32_t disc_of_move(std::size_t move) {
  std::uint32_t disc = 1;
  for (; move % 2 == 0; move /= 2) {
    ++disc;
  }
  return disc;
}

}  // namespace hanoi::testing
