// The timing of a live run on its device's clock: the wait for an output that
// does not play yet, the beat each tone is placed on, the silence ahead of it,
// the wait until the device has mixed it, and the longest latency the device
// said. What a live run learns of its device as it goes is kept here, in the
// run's own state, and not in the record that every handle of the device
// shares.
//
// The start of a live run meets an output that may not be playing yet. A
// sound server takes a new stream in when it next reads from its clients:
// PulseAudio plays out the silence it had queued for a sink with nothing
// attached first, up to the sink's largest latency (2 s for a null sink), and
// a suspended sink must wake. Until then OpenAL Soft has filled the stream's
// buffer with a few mixes at once and its clock stands still; a tone played
// into it would wait with it, and the moves would run ahead of what is heard.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "audio/audio_context.hpp"
#include "audio/beat_grid.hpp"
#include "audio/output.hpp"
#include "audio/run_clock.hpp"

namespace hanoi {

// How often the device's clock is read while the run waits for it.
inline constexpr std::uint32_t START_LOOK_MS = 1;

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

// The longest time between two readings of the device's clock that counts
// as the clock watched all along; a longer one (the process was stopped, or
// held) starts the watch afresh.
inline constexpr std::chrono::milliseconds LONGEST_READING_GAP{1'000};

// Tells from the readings of a device's clock, each at the time it was taken,
// whether the output has stopped playing: it had kept pace with the run's
// time, at half of it at least, since the readings began, and then stood
// still for LONGEST_STILL_CLOCK, read at most LONGEST_READING_GAP apart. A
// clock that has not moved yet is an output that has not started, which the
// start's wait looks after, and one that never kept pace plays on a time of
// its own.
class StillWatch {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // A watch on a clock of `rate` frames a second.
  explicit StillWatch(std::int32_t rate) : rate_(rate) {}

  // Takes the reading `mixed`, taken at `now`: whether the output has stopped.
  [[nodiscard]] bool stopped(std::int64_t mixed, Time now);

 private:
  struct Reading {
    std::int64_t mixed;
    Time at;
  };

  std::int32_t rate_;
  std::optional<Reading> first_;  // since the readings went on without a gap
  std::optional<Reading> last_;
  std::optional<Reading> moved_;  // the reading that saw it move last
};

// A tone placed on its beat.
struct OnBeat {
  std::uint64_t beat_ms;       // the run's clock at its beat
  std::int64_t mix_start;      // the frame of the mix that its source was to start in
  std::int64_t silence;        // frames of the device ahead of its samples
  std::int64_t tone_frames;    // its samples, in the device's frames
  std::size_t silent_samples;  // the silence, in samples at the tone's rate
};

class LiveTiming {
 public:
  // The timing of a live run on `audio`'s device: its clock, where the device
  // offers one (ALC_SOFT_device_clock), and a grid of beats, where it also
  // says its rate and its mixes a second.
  explicit LiveTiming(AudioContext audio);

  // Waits, before the first move, until the output plays, where there is a
  // grid of beats and so a clock to tell by: at most LONGEST_START_WAIT, and
  // no longer than until a stop request. `report` is told once when the wait
  // has gone on for LONG_START_WAIT, and when it is given up.
  void wait_until_playing(const std::function<void(StartWait)>& report) const;

  // Where there is a grid, the beat of a tone of `sample_count` samples at
  // `sample_rate`, and as much silence ahead of them as moves them from the
  // mix that the source will start in onto that beat; the grid moves on by
  // the tone's `period`. None where there is no grid. The clock is read as
  // late as can be, right before the upload and the play; a mix that comes in
  // between is made up for once the tone plays (start_on_beat).
  [[nodiscard]] std::optional<OnBeat> place(std::size_t sample_count, std::int32_t sample_rate, LiveClock& clock,
                                            std::uint32_t period);

  // Keeps a tone that has just been played on its beat, and gives the frame at
  // which it ends. A mix that the device made between the clock's reading and
  // the play, or was making as the clock was read (the play waits for it),
  // starts the source a mix late: `skip` moves it on by as many of the
  // device's frames as the device has mixed since the reading, so that its
  // silence is that much shorter, and the clock is read again, as often as a
  // mix comes in between. It is moved on by its silence at most: a tone whose
  // beat has passed starts with its first sample.
  [[nodiscard]] std::int64_t start_on_beat(const OnBeat& on_beat,
                                           const std::function<void(std::int64_t frames)>& skip);

  // Waits until the device has mixed up to frame `end`, as its clock says, so
  // that a tone is not deleted before it was all heard. The device mixes a
  // whole mix at a time when its thread comes to it, so the wait is for the
  // frames still to come, and again until the clock shows them; a device
  // behind the run takes that much longer, up to two mixes more than those
  // frames, and one whose clock stands still no longer, nor one that has
  // stopped playing. A wait that ends the run ends this one too.
  void wait_until_mixed(LiveClock& clock, std::int64_t end);

  // Whether the output has stopped playing in the middle of the run: its
  // clock, which had moved, has stood still for LONGEST_STILL_CLOCK by the
  // readings since the start (StillWatch).
  [[nodiscard]] bool stopped_playing() const { return stopped_playing_; }

  // Has the next tone fix the beats anew, as the first does, and `clock`
  // keep to real time from there: for a run that was held (paused), whose
  // clock stood still meanwhile, so that the tones after it neither rush to
  // catch up nor go by a beat that has long passed. Nothing where there is
  // no grid.
  void start_beat_afresh(LiveClock& clock);

  // Asks the device how long it takes to play what it is given, where it can
  // tell, while a tone still plays.
  void note_latency();

  // How long the device took to play out what it was given, the longest it
  // said while the tones played: once the tones stop, a sound server's figure
  // drops to almost nothing while its buffer still holds the last tone, and
  // on a loaded machine the buffer holds a mix or two more at some moves than
  // at others. None where the device cannot tell.
  [[nodiscard]] std::optional<std::chrono::nanoseconds> longest_latency() const { return longest_latency_; }

 private:
  // The frames that the device has mixed so far, as its clock says: a source
  // played now starts at the next one, the first of the next mix.
  [[nodiscard]] std::int64_t frames_mixed() const;

  // frames_mixed(), the reading watched for an output that stops playing.
  [[nodiscard]] std::int64_t frames_mixed_watched();

  // The frames of one of the device's mixes at most.
  [[nodiscard]] std::int64_t mix_frames() const;

  AudioContext audio_;
  std::optional<BeatGrid> grid_;
  std::optional<std::chrono::nanoseconds> longest_latency_;
  std::optional<StillWatch> still_watch_;  // where there is a grid
  bool stopped_playing_ = false;
};

}  // namespace hanoi
