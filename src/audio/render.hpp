// A run rendered into a sound file or a stream: a loopback device's mix,
// written as the run's clock passes, with no sleep and no sound card.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/sound_file.hpp"
#include "audio/sound_sink.hpp"
#include "progress.hpp"

namespace hanoi {

class Render {
 public:
  // Renders from `loopback` (open_loopback_audio, with the samples and the
  // rate of `format`) into `sink`, and shows how far it has come on a status
  // line (ProgressLine) for a run of a tower of `discs` discs whose moves take
  // `move_ms` each.
  Render(AudioContext loopback, SoundFormat format, SoundSink sink, std::uint32_t discs, std::uint32_t move_ms);

  // Renders the frames from `from` to `until` milliseconds on the run's
  // clock, counted from the run's start so that no wait's rounding adds up,
  // in blocks of a fixed size, and writes them to the file. False once they
  // could not be written: failure() then says why, and no later frame is
  // rendered.
  [[nodiscard]] bool pass(std::uint64_t from, std::uint64_t until);

  // Whether any of the run's sound has been rendered: none before its first
  // move.
  [[nodiscard]] bool begun() const { return begun_; }

  // Why the file could not be written, once it could not.
  [[nodiscard]] const std::optional<AudioError>& failure() const { return failure_; }

  // Completes the file and renames it into place, or ends the stream; see
  // SoundSink::finish.
  [[nodiscard]] std::expected<void, AudioError> finish();

 private:
  template <typename Sample>
  [[nodiscard]] std::expected<void, AudioError> render_into(std::vector<Sample>& block, std::uint64_t frames);

  AudioContext loopback_;
  std::int32_t rate_;
  SoundSink sink_;
  ProgressLine progress_;
  // One block of the mix: only the vector of the file's sample type is used.
  std::vector<std::int16_t> int16_block_;
  std::vector<float> float_block_;
  std::optional<AudioError> failure_;
  bool begun_ = false;
};

}  // namespace hanoi
