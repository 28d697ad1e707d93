// A run rendered into a sound file: a loopback device's mix, written as the
// run's clock passes, with no sleep and no sound card.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/sound_file.hpp"
#include "progress.hpp"

namespace hanoi {

class Render {
 public:
  // Renders from `loopback` (open_loopback_audio, with the samples and the
  // rate of `format`) into `file`, and shows how far it has come on a status
  // line (ProgressLine) for a run of the moves `range` of a tower of `discs`
  // discs whose moves take `move_ms` each.
  Render(AudioContext loopback, SoundFormat format, SoundFile file, std::uint32_t discs, MoveRange range,
         std::uint32_t move_ms);

  // Renders the frames from `from` to `until` milliseconds on the run's
  // clock, counted from the run's start so that no wait's rounding adds up,
  // in blocks of a fixed size, and writes them to the file. False once they
  // could not be written: failure() then says why, and no later frame is
  // rendered.
  [[nodiscard]] bool pass(std::uint64_t from, std::uint64_t until);

  // Why the file could not be written, once it could not.
  [[nodiscard]] const std::optional<AudioError>& failure() const { return failure_; }

  // Completes the file and renames it into place; see SoundFile::finish.
  [[nodiscard]] std::expected<void, AudioError> finish();

 private:
  template <typename Sample>
  [[nodiscard]] std::expected<void, AudioError> render_into(std::vector<Sample>& block, std::uint64_t frames);

  AudioContext loopback_;
  std::int32_t rate_;
  SoundFile file_;
  ProgressLine progress_;
  // One block of the mix: only the vector of the file's sample type is used.
  std::vector<std::int16_t> int16_block_;
  std::vector<float> float_block_;
  std::optional<AudioError> failure_;
};

}  // namespace hanoi
