// Where each tone sounds on an output that mixes in blocks. OpenAL Soft starts
// a source at the first frame of the next mix after alSourcePlay, so a tone
// played the moment its move is made starts up to a mix late, 23 ms at 1,024
// frames and 44.1 kHz, and the beat limps. The grid fixes the frame of every
// beat instead, and the frames of silence put ahead of a tone's samples move
// its start from the mix it starts in onto its beat.
#pragma once

#include <cstdint>
#include <optional>

namespace hanoi {

// The frame that a reading of the device clock stands for at `rate` frames a
// second: OpenAL Soft counts the frames mixed so far and reports them in
// nanoseconds rounded down, so the frames are those nanoseconds rounded up.
[[nodiscard]] std::int64_t frames_of_clock(std::int64_t nanoseconds, std::int32_t rate);

// The whole milliseconds that `frames` at `rate` last, rounded up.
[[nodiscard]] std::uint32_t milliseconds_of_frames(std::int64_t frames, std::int32_t rate);

// As many frames at `to_rate` as last as long as `frames` at `from_rate`,
// to the nearest frame.
[[nodiscard]] std::int64_t frames_at_rate(std::int64_t frames, std::int32_t from_rate, std::int32_t to_rate);

// The frames of one mix at most, from the device's rate and its refresh, the
// mixes a second that it reports rounded down.
[[nodiscard]] std::int64_t update_frames(std::int32_t rate, std::int32_t refresh);

// Where one tone goes.
struct TonePlacement {
  std::int64_t silence;  // frames of the device ahead of the tone's samples
  // The run's clock at the tone's beat, in milliseconds: its waits count
  // from there.
  std::uint64_t beat_ms;
  // Whether the grid was fixed anew from this tone, as from the first: the
  // run's clock at its beat is the run's clock now.
  bool grid_fixed;
};

// The beats of a run in the device's frames, and on the run's clock: the
// first a mix after the first tone's mix, each next one a tone's period after
// the last, in whole milliseconds, counted from the first so that no rounding
// adds up.
class BeatGrid {
 public:
  // `update`: the frames of one mix at most, at `rate` frames a second.
  BeatGrid(std::int32_t rate, std::int64_t update) : rate_(rate), update_(update) {}

  // Places a tone whose source will start in the mix that begins at frame
  // `mix_start`, with the run's clock at `now_ms`: as much silence ahead of
  // it as lies between that mix and its beat. The first tone's beat comes a
  // mix after its own mix, so that the tones after it, whose moves come at
  // the run's pace while the mixes come when the device makes them, still
  // find their beat ahead.
  //
  // A tone whose beat has passed starts at once, without silence, and the
  // grid keeps its beats. One whose beat passed more than three mixes ago
  // (the program was held up) starts at once too, and the grid is fixed anew
  // from it, as from a first tone: the tones after it keep the beat again,
  // with no rush to catch up the beats missed. So is it for a tone whose beat
  // lies more than three mixes ahead, where the device fell behind the run
  // instead; that one gets the first tone's silence.
  [[nodiscard]] TonePlacement place(std::int64_t mix_start, std::uint64_t now_ms);

  // The next beat comes `milliseconds` after the one last placed.
  void move_on(std::uint32_t milliseconds) { since_origin_ms_ += milliseconds; }

  // The next tone fixes the beats anew, as the first does.
  void start_afresh() { origin_.reset(); }

 private:
  struct Origin {
    std::int64_t frame;   // of the beat the grid counts from
    std::uint64_t run_ms;  // the run's clock at that beat
  };

  [[nodiscard]] std::int64_t next_beat_frame(const Origin& origin) const;
  TonePlacement fix_from(std::int64_t mix_start, std::uint64_t now_ms, std::int64_t silence);

  std::int32_t rate_;
  std::int64_t update_;
  std::optional<Origin> origin_;
  std::uint64_t since_origin_ms_ = 0;  // from the origin to the next beat
};

}  // namespace hanoi
