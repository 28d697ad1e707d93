// A run rendered into a sound file or a stream: a loopback device's mix,
// written as the run's clock passes, with no sleep and no sound card; or, on
// several threads, the moves mixed ahead in segments (mix_ahead.hpp) and
// written in order, each move's line with its frames.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/mix_ahead.hpp"
#include "audio/render_progress.hpp"
#include "audio/sound_file.hpp"
#include "audio/sound_sink.hpp"
#include "run_outcome.hpp"
#include "sound_stage.hpp"
#include "written.hpp"

namespace hanoi {

// How a render mixes its moves: the samples its loopback device mixes, the
// HRTF and the level of each device, and the threads. With `threads` of 2 or
// more, where the device mixes floats and OpenAL gives each thread a context
// of its own, the moves are mixed ahead on that many threads, each segment on
// a device of its own; otherwise on the loopback device as the run's clock
// passes.
struct RenderMix {
  SampleType mixed = SampleType::Float;
  Hrtf hrtf = Hrtf::DeviceDecides;
  std::uint32_t volume = DEFAULT_VOLUME;
  std::uint32_t threads = 1;
};

class Render {
 public:
  // Renders from `loopback` (open_loopback_audio, at the rate of `format`),
  // mixed as `mix` says, into `sink`, and shows how far it has come on
  // `progress`.
  Render(AudioContext loopback, RenderMix mix, SoundFormat format, SoundSink sink,
         std::unique_ptr<RenderProgress> progress);
  Render(const Render&) = delete;
  Render& operator=(const Render&) = delete;
  Render(Render&&) = delete;
  Render& operator=(Render&&) = delete;
  ~Render();

  // Whether the moves are mixed ahead on threads of their own, so that a
  // tone is handed over (hand_over_tone) rather than played on the output's
  // device, and the moves' lines are written with their frames (lines).
  [[nodiscard]] bool mixes_ahead() const { return mix_ahead_ != nullptr; }

  // The moves' lines, for a render that mixes ahead: each is written with
  // `move_line` once the frames before it are in the file, and the line of a
  // tone that could not start with `failure_line`. The writer that the run
  // is to give its move lines to, which holds each until then.
  [[nodiscard]] LineWriter lines(LineWriter move_line, LineWriter failure_line);

  // A tone that starts now on the run's clock, for a render that mixes
  // ahead.
  void hand_over_tone(const Tone& tone);

  // Renders the frames from `from` to `until` milliseconds on the run's
  // clock, counted from the run's start so that no wait's rounding adds up,
  // in blocks of a fixed size, and writes them to the file; or, mixing
  // ahead, notes them for the segment of the moves. False once the run is to
  // end (ended()): no later frame is rendered.
  [[nodiscard]] bool pass(std::uint64_t from, std::uint64_t until);

  // Whether any of the run's sound has gone into the file: none before its
  // first move.
  [[nodiscard]] bool begun() const { return begun_; }

  // Why the run is to end before its next move, where the render says so:
  // FileFailed where the frames could not be written; mixing ahead, also
  // how the writing of a line or of a tone's failure ended it.
  [[nodiscard]] std::optional<RunOutcome> ended() const;

  // Why the file could not be written, once it could not.
  [[nodiscard]] const std::optional<AudioError>& failure() const { return failure_; }

  // Writes what is mixed ahead of the run, whose moves came to `outcome`,
  // once they are all complete, and says how the file's writing ended: as
  // ended() has it, or else as `outcome`. A stop request ends it between two
  // steps.
  [[nodiscard]] RunOutcome write_out(RunOutcome outcome);

  // Completes the file and renames it into place, or ends the stream; see
  // SoundSink::finish.
  [[nodiscard]] std::expected<void, AudioError> finish();

 private:
  template <typename Sample>
  [[nodiscard]] std::expected<void, AudioError> render_into(std::vector<Sample>& block, std::uint64_t frames);

  // A segment to fill, with the memory of one written before where there is
  // one, so that the frames of the segments in flight are allocated once.
  [[nodiscard]] std::unique_ptr<Segment> fresh_segment();
  void hand_over_segment();
  // Writes the mixed segments that are ready, waiting for the oldest where
  // `wait` says so.
  void write_mixed(bool wait);
  void write_segment(const Segment& segment);
  // Writes one step of `segment`, its waits' frames up to `taken`, which it
  // moves on.
  void write_step(const Segment& segment, std::size_t step, std::size_t& taken);
  // Writes `count` float frames of `segment` from its frame `from` on, in
  // blocks of MIX_BLOCK_FRAMES.
  [[nodiscard]] std::expected<void, AudioError> write_floats(const Segment& segment, std::size_t from,
                                                             std::size_t count);
  void fail(AudioError error);

  AudioContext loopback_;
  std::int32_t rate_;
  SoundSink sink_;
  std::unique_ptr<RenderProgress> progress_;
  // One block of the mix: only the vector of the mixed sample type is used.
  std::vector<std::int16_t> int16_block_;
  std::vector<float> float_block_;
  std::optional<AudioError> failure_;
  bool begun_ = false;
  // Mixing ahead: the threads, the segment being made, the segments that may
  // be in flight at once, and how the writing ended the run, if it did.
  std::unique_ptr<MixAhead> mix_ahead_;
  std::unique_ptr<Segment> segment_;
  std::vector<std::unique_ptr<Segment>> spare_segments_;
  std::uint32_t segment_moves_ = 0;
  std::size_t most_in_flight_ = 0;
  LineWriter move_line_;
  LineWriter failure_line_;
  std::optional<RunOutcome> ended_;
};

}  // namespace hanoi
