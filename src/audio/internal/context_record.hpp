// What an AudioContext shares: the loaded library, the open device and the
// context on it, released in the reverse order.
#pragma once

#include <AL/alc.h>

#include <utility>

#include "audio/audio_context.hpp"
#include "audio/internal/openal.hpp"

namespace hanoi {

// The opened default device, with the library it came from; closed before the
// library goes.
class OpenDevice {
 public:
  OpenDevice(OpenAl openal, ALCdevice* handle) : openal_(std::move(openal)), handle_(handle) {}
  OpenDevice(OpenDevice&& other) noexcept
      : openal_(std::move(other.openal_)), handle_(std::exchange(other.handle_, nullptr)) {}
  OpenDevice& operator=(OpenDevice&&) = delete;
  OpenDevice(const OpenDevice&) = delete;
  OpenDevice& operator=(const OpenDevice&) = delete;
  ~OpenDevice() {
    if (handle_ != nullptr) {
      openal_.api().alcCloseDevice(handle_);
    }
  }

  [[nodiscard]] const OpenAl& openal() const { return openal_; }
  [[nodiscard]] ALCdevice* handle() const { return handle_; }

 private:
  OpenAl openal_;
  ALCdevice* handle_;
};

class AudioContext::Record {
 public:
  Record(OpenDevice device, ALCcontext* handle) : device_(std::move(device)), handle_(handle) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  Record(Record&&) = delete;
  Record& operator=(Record&&) = delete;
  // The device closes and the library unloads as the members go, after this.
  ~Record() {
    openal().make_current(nullptr);
    openal().api().alcDestroyContext(handle_);
  }

  [[nodiscard]] const OpenAl& openal() const { return device_.openal(); }
  [[nodiscard]] const OpenAlFunctions& api() const { return device_.openal().api(); }
  [[nodiscard]] ALCdevice* device() const { return device_.handle(); }
  [[nodiscard]] ALCcontext* handle() const { return handle_; }

 private:
  OpenDevice device_;
  ALCcontext* handle_;
};

// Makes the context current. Every group of AL calls on it begins so, even
// though the context never changes in this program: a library or another
// thread may have made another context current in between, and AL calls go
// to whichever is current.
void make_current(const AudioContext& context);

}  // namespace hanoi
