// Sound streamed as it is made, into a pipe, a FIFO or a device: written once,
// front to back, through libsndfile's virtual I/O, so that libsndfile never
// needs to go back over what it wrote, as it does for a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "audio/audio_error.hpp"
#include "audio/sound_file.hpp"

namespace hanoi {

// The format that a stream is written in where nothing names one: AU, which
// every reader takes from a pipe, sox, aplay and paplay among them.
inline constexpr const char* DEFAULT_STREAM_FORMAT = "au";

// How a format is written into a stream, where it can be:
enum class StreamForm : std::uint8_t {
  // as libsndfile writes it, front to back (Ogg);
  AsWritten,
  // with its header first as a file's would be when it is complete, which the
  // run's length, known before its first move, gives (WAV, AIFF, AU);
  ExactHeader,
  // with what its header says only once the file is complete left unknown, as
  // the format allows (FLAC: the count of samples and their digest).
  OpenHeader,
};

// The way `format` streams; none for a format whose file libsndfile completes
// by going back over what it wrote in ways that a reader needs (MP3, ALAC).
[[nodiscard]] std::optional<StreamForm> stream_form(const SoundFormat& format);

// A stream being written.
class SoundStream {
 public:
  SoundStream(SoundStream&& other) noexcept;
  SoundStream& operator=(SoundStream&&) = delete;
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;
  // A stream that goes unfinished gets nothing more: it ends where it stands.
  ~SoundStream();

  // Appends `count` frames of FILE_CHANNELS samples each. FileFailure, with
  // the reason, when they do not all get out. Once a stop request has come,
  // nothing more is sent, and the frames are taken as written.
  [[nodiscard]] std::expected<void, AudioError> write(const std::int16_t* frames, std::size_t count);
  [[nodiscard]] std::expected<void, AudioError> write(const float* frames, std::size_t count);

  // Sends what libsndfile holds back and closes the stream. FileFailure,
  // with the reason, when either fails.
  [[nodiscard]] std::expected<void, AudioError> finish();

  // What libsndfile's virtual I/O writes into: the stream's own state.
  struct Sink;

 private:
  friend class SoundLibrary;
  SoundStream(std::shared_ptr<const SoundLibrary::Loaded> library, std::unique_ptr<Sink> sink, void* handle);

  [[nodiscard]] AudioError failure() const;
  // Writes `count` frames through libsndfile's `write_into_file` for their
  // samples.
  template <typename Sample, typename Write>
  [[nodiscard]] std::expected<void, AudioError> write_frames(Write write_into_file, const Sample* frames,
                                                             std::size_t count);

  std::shared_ptr<const SoundLibrary::Loaded> library_;
  std::unique_ptr<Sink> sink_;
  void* handle_;  // libsndfile's SNDFILE; null once closed
};

}  // namespace hanoi
