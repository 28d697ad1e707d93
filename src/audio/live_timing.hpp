// The start of a live run on an output that may not be playing yet. A sound
// server takes a new stream in when it next reads from its clients: PulseAudio
// plays out the silence it had queued for a sink with nothing attached first,
// up to the sink's largest latency (2 s for a null sink), and a suspended sink
// must wake. Until then OpenAL Soft has filled the stream's buffer with a few
// mixes at once and its clock stands still; a tone played into it would wait
// with it, and the moves would run ahead of what is heard.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "audio/audio_context.hpp"

namespace hanoi {

// How long a run waits at most for its output to start playing, and how long
// it waits before it says why.
inline constexpr std::chrono::milliseconds LONGEST_START_WAIT{5'000};
inline constexpr std::chrono::milliseconds LONG_START_WAIT{500};

// How often the device's clock is read while the run waits for it.
inline constexpr std::uint32_t START_LOOK_MS = 5;

// What a wait for the output to start came to, for the run to say.
enum class StartWait : std::uint8_t {
  Long,     // it has gone on for LONG_START_WAIT
  GivenUp,  // the output did not start within LONGEST_START_WAIT
};

// Tells from the readings of a device's clock, one a look apart, whether the
// output plays: once the clock moves after the first reading, from a reading
// of something mixed or by a mix of `update` frames at most. What it moves
// otherwise is a server's stream filling its buffer at the start, several
// mixes at once, which may come before the first reading, between it and the
// next, or after a reading of nothing mixed.
class StartWatch {
 public:
  StartWatch(std::int64_t first, std::int64_t update) : last_(first), update_(update) {}

  // Takes the next reading: whether the output plays.
  [[nodiscard]] bool plays(std::int64_t mixed);

 private:
  std::int64_t last_;
  std::int64_t update_;
  bool first_look_ = true;
};

// Waits, before the first move of a live run, until the output plays, where
// its device has a clock to tell by (and a beat grid is kept): at most
// LONGEST_START_WAIT, and no longer than until a stop request. `report` is
// told once when the wait has gone on for LONG_START_WAIT, and when it is
// given up.
void wait_until_output_plays(const AudioContext& output, const std::function<void(StartWait)>& report);

}  // namespace hanoi
