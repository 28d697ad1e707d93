// The program's audio output: OpenAL's default device with one context on it.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <expected>
#include <memory>

#include "audio/audio_error.hpp"
#include "audio/openal.hpp"

namespace hanoi {

inline constexpr std::array<ALfloat, 3> LISTENER_POSITION{1.0F, 4.0F, 5.0F};
inline constexpr std::array<ALfloat, 3> LISTENER_VELOCITY{2.5F, 0.0F, 0.0F};
// The at-vector, along +z rather than OpenAL's default -z, then the up-vector.
inline constexpr std::array<ALfloat, 6> LISTENER_ORIENTATION{0.0F, 0.0F, 1.0F, 0.0F, 1.0F, 0.0F};

// A shared handle to the open output. The output stays open while any copy of
// the handle lives; the last one to go makes no context current, destroys the
// context, closes the device and unloads the library, in that order.
class AudioContext {
 public:
  class Record;
  explicit AudioContext(std::shared_ptr<const Record> record) : record_(std::move(record)) {}

  const OpenAl& openal() const;
  ALCcontext* handle() const;
  ALCdevice* device() const;

 private:
  std::shared_ptr<const Record> record_;
};

// Makes the context current, as every group of AL calls on it needs first.
void make_current(const AudioContext& context);

// Loads OpenAL, writes a "Found device: " line for each output device it
// reports, opens the default device, creates a context on it and places the
// listener. On failure whatever was made is released again, newest first.
std::expected<AudioContext, AudioError> open_audio();

}  // namespace hanoi
