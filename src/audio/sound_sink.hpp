// Where a render's frames go: a sound file, put in place when it is finished,
// or a stream, sent as it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "audio/audio_error.hpp"
#include "audio/sound_file.hpp"
#include "audio/sound_stream.hpp"

namespace hanoi {

class SoundSink {
 public:
  explicit SoundSink(SoundFile file) : sink_(std::in_place_type<SoundFile>, std::move(file)) {}
  explicit SoundSink(SoundStream stream) : sink_(std::in_place_type<SoundStream>, std::move(stream)) {}

  // As SoundFile::write and SoundStream::write.
  template <typename Sample>
  [[nodiscard]] std::expected<void, AudioError> write(const Sample* frames, std::size_t count) {
    return std::visit([frames, count](auto& sink) { return sink.write(frames, count); }, sink_);
  }

  // The encoder of a file's samples (SoundFile::encoder); none for a stream,
  // whose bytes libsndfile sends as it makes them.
  [[nodiscard]] std::optional<SampleEncoder> encoder() const {
    const auto* file = std::get_if<SoundFile>(&sink_);
    return file != nullptr ? file->encoder() : std::nullopt;
  }

  // As SoundFile::write_encoded, for the file that encoder() came from.
  [[nodiscard]] std::expected<void, AudioError> write_encoded(std::span<const std::byte> bytes) {
    return std::get<SoundFile>(sink_).write_encoded(bytes);
  }

  // As SoundFile::finish and SoundStream::finish.
  [[nodiscard]] std::expected<void, AudioError> finish() {
    return std::visit([](auto& sink) { return sink.finish(); }, sink_);
  }

 private:
  std::variant<SoundFile, SoundStream> sink_;
};

}  // namespace hanoi
