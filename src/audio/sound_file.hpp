// Sound files, written through libsndfile, which is loaded at run time on every
// system, so that a run that writes no file does without it and its codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_error.hpp"

namespace hanoi {

// What every sound file holds: stereo, at 44,100 frames a second where its
// format takes that rate, and otherwise at 48,000, which Opus takes.
inline constexpr std::int32_t FILE_RATE = 44'100;
inline constexpr std::int32_t OTHER_FILE_RATE = 48'000;
inline constexpr std::int32_t FILE_CHANNELS = 2;

// The frame of a file at `rate` frames a second that `milliseconds` from its
// start fall on, rounded down; the most that 64 bits count where they do not.
[[nodiscard]] constexpr std::uint64_t frame_at(std::uint64_t milliseconds, std::int32_t rate) {
  const auto per_second = static_cast<std::uint64_t>(rate);
  if (milliseconds > UINT64_MAX / per_second) {
    return UINT64_MAX;
  }
  return milliseconds * per_second / 1000;
}

// The samples that a file holds bit for bit: 16-bit ones for a 16-bit PCM
// file, and floats for every other. Floats are converted by libsndfile as the
// file's format needs, a 16-bit file's among them.
enum class SampleType : std::uint8_t { Int16, Float };

// How libsndfile writes a file: its format code (container and encoding), the
// samples it is given and its rate, and for an encoding that does not
// compress (PCM, floats) the bytes that its samples take, as many as 64 bits
// count.
struct SoundFormat {
  int code;
  SampleType samples;
  std::int32_t rate;
  std::optional<std::uint64_t> sample_bytes;
};

class SoundFile;
class SoundStream;  // audio/sound_stream.hpp

// The loaded libsndfile. It stays loaded while it or a file it opened lives.
class SoundLibrary {
 public:
  // What the library is made of, known only where it is used.
  struct Loaded;

  // libsndfile.so.1, or sndfile.dll on Windows, through the system's search;
  // LoadFailure, naming what is missing, where it cannot be had.
  [[nodiscard]] static std::expected<SoundLibrary, AudioError> load();

  // The format that libsndfile names for the extension of `path` (compared
  // without regard to case), where it can write a stereo file in it, for a
  // file of `milliseconds` of sound. A WAV file whose 16-bit samples would
  // not fit in the 4 GiB that a RIFF header can count is written as RF64.
  [[nodiscard]] std::optional<SoundFormat> format_for(const std::string& path, std::uint64_t milliseconds) const;

  // The format that libsndfile names by the extension `name` (without its
  // dot), as format_for has it: the format of --format.
  [[nodiscard]] std::optional<SoundFormat> format_named(const std::string& name, std::uint64_t milliseconds) const;

  // The extensions that format_for knows, each once, in libsndfile's order.
  [[nodiscard]] std::vector<std::string> writable_extensions() const;

  // Creates a file that becomes `path` when it is finished: until then it has
  // no name where the file system allows it, or a short hidden one in the
  // same folder, and a file at `path` stays as it is. FileFailure, with the
  // system's reason, when it cannot be created.
  [[nodiscard]] std::expected<SoundFile, AudioError> create(const std::string& path, SoundFormat format) const;

  // Opens a stream of `frames` frames in `format` into `path`: standard
  // output for "-", or the FIFO or device there, which stays as it is
  // (sound_stream.cpp). FileFailure, with the reason, when it cannot be
  // opened or its header cannot be written first.
  [[nodiscard]] std::expected<SoundStream, AudioError> stream(const std::string& path, SoundFormat format,
                                                              std::uint64_t frames) const;

 private:
  explicit SoundLibrary(std::shared_ptr<const Loaded> loaded) : loaded_(std::move(loaded)) {}

  std::shared_ptr<const Loaded> loaded_;
};

// Floats encoded as the samples of a file, by libsndfile, apart from the
// file: for a file whose encoding keeps as many bytes for each sample, so
// that threads can encode its frames side by side, and the file take them
// in order (SoundFile::write_encoded). A copy may encode on another thread.
class SampleEncoder {
 public:
  // Frames encoded one block after another into bytes that outlive it.
  class Encoding {
   public:
    Encoding(Encoding&& other) noexcept;
    Encoding& operator=(Encoding&&) = delete;
    Encoding(const Encoding&) = delete;
    Encoding& operator=(const Encoding&) = delete;
    ~Encoding();

    // Appends `count` frames of FILE_CHANNELS floats to the bytes, encoded
    // as the file would have them written (SoundFile::write). FileFailure
    // where libsndfile cannot.
    [[nodiscard]] std::expected<void, AudioError> write(const float* frames, std::size_t count);

   private:
    friend class SampleEncoder;
    Encoding(std::shared_ptr<const SoundLibrary::Loaded> library, void* handle)
        : library_(std::move(library)), handle_(handle) {}

    std::shared_ptr<const SoundLibrary::Loaded> library_;
    void* handle_;  // libsndfile's SNDFILE of raw samples; null once moved
  };

  // The bytes of one frame, encoded.
  [[nodiscard]] std::size_t frame_bytes() const;

  // An encoding of `frames` frames into `into`, emptied first and given room
  // for them. FileFailure where libsndfile cannot begin one.
  [[nodiscard]] std::expected<Encoding, AudioError> begin(std::vector<std::byte>& into, std::size_t frames) const;

 private:
  friend class SoundFile;
  SampleEncoder(std::shared_ptr<const SoundLibrary::Loaded> library, int code, std::int32_t rate)
      : library_(std::move(library)), code_(code), rate_(rate) {}

  std::shared_ptr<const SoundLibrary::Loaded> library_;
  int code_;  // raw samples of the file's encoding and byte order
  std::int32_t rate_;
};

// A sound file being written. One that goes unfinished, whatever the reason,
// is removed, and its path keeps what it had.
class SoundFile {
 public:
  SoundFile(SoundFile&& other) noexcept;
  SoundFile& operator=(SoundFile&&) = delete;
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  ~SoundFile();

  // Appends `count` frames of FILE_CHANNELS samples each. FileFailure, with
  // the reason, when they, or what the encoder wrote of earlier ones, do not
  // all get in: with FullDisk where the file system is full.
  [[nodiscard]] std::expected<void, AudioError> write(const std::int16_t* frames, std::size_t count);
  [[nodiscard]] std::expected<void, AudioError> write(const float* frames, std::size_t count);

  // The encoder of this file's samples, where its encoding keeps as many
  // bytes for each; none for one that compresses.
  [[nodiscard]] std::optional<SampleEncoder> encoder() const;

  // Appends the frames that encoder() encoded into `bytes`. FileFailure,
  // with the reason, when they do not all get in.
  [[nodiscard]] std::expected<void, AudioError> write_encoded(std::span<const std::byte> bytes);

  // Closes the file, completing its header and the encoder's last writes, and
  // renames it into place. FileFailure, with the reason, when any of it
  // fails; the file is removed.
  [[nodiscard]] std::expected<void, AudioError> finish();

  // Where the bytes go: the file's descriptor, through libsndfile's virtual
  // I/O, which keeps the first write that did not get in.
  struct Writer;

 private:
  friend class SoundLibrary;
  SoundFile(std::shared_ptr<const SoundLibrary::Loaded> library, std::unique_ptr<Writer> writer, std::string path,
            SoundFormat format);

  // The failure of a write that libsndfile says took `written` frames of
  // `count`, or of one of its own writes before it; none where all got in.
  [[nodiscard]] std::expected<void, AudioError> checked(std::int64_t written, std::size_t count) const;
  // Why the writer's first write that did not get in failed.
  [[nodiscard]] AudioError write_failure() const;

  std::shared_ptr<const SoundLibrary::Loaded> library_;
  std::unique_ptr<Writer> writer_;
  void* handle_ = nullptr;  // libsndfile's SNDFILE; null once closed
  std::string path_;
  SoundFormat format_;
  bool finished_ = false;
};

}  // namespace hanoi
