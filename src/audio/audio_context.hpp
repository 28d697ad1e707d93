// The program's audio output: OpenAL's default device with one context on it.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "audio/audio_error.hpp"

namespace hanoi {

// A shared handle to the open output. The output stays open while any copy of
// the handle lives; the last one to go makes no context current, destroys the
// context, closes the device and unloads the library, in that order.
class AudioContext {
 public:
  // What the handle shares: the OpenAL objects, known only inside the audio
  // layer (audio/internal/context_record.hpp).
  class Record;

  explicit AudioContext(std::shared_ptr<const Record> record) : record_(std::move(record)) {}

  [[nodiscard]] const Record& record() const { return *record_; }

 private:
  std::shared_ptr<const Record> record_;
};

// Writes one device line; false when the caller wants the set-up to end there.
using DeviceLineWriter = std::function<bool(std::string_view line)>;

// Loads OpenAL, has `write_line` write a "Found device: " line for each output
// device it reports, opens the default device, creates a context on it and
// places the listener. On failure whatever was made is released again, newest
// first; a line that `write_line` refuses ends the set-up with Cancelled.
[[nodiscard]] std::expected<AudioContext, AudioError> open_audio(const DeviceLineWriter& write_line);

}  // namespace hanoi
