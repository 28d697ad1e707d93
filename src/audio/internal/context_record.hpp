// What an AudioContext shares: the loaded library, the open device and the
// context on it, released in the reverse order.
#pragma once

#include <AL/alc.h>

#include <optional>
#include <utility>

#include "audio/audio_context.hpp"
#include "audio/internal/openal.hpp"

namespace hanoi {

// The opened device, with the library it came from; closed before the library
// goes.
class OpenDevice {
 public:
  // `render` is the device's own call to mix, for a loopback device.
  OpenDevice(OpenAl openal, ALCdevice* handle, LPALCRENDERSAMPLESSOFT render = nullptr)
      : openal_(std::move(openal)), handle_(handle), render_samples_(render) {}
  OpenDevice(OpenDevice&& other) noexcept
      : openal_(std::move(other.openal_)),
        handle_(std::exchange(other.handle_, nullptr)),
        render_samples_(other.render_samples_) {}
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
  [[nodiscard]] LPALCRENDERSAMPLESSOFT render_samples() const { return render_samples_; }

 private:
  OpenAl openal_;
  ALCdevice* handle_;
  LPALCRENDERSAMPLESSOFT render_samples_;
};

class AudioContext::Record {
 public:
  Record(OpenDevice device, ALCcontext* handle, DeviceExtensions extensions,
         std::optional<HrtfRefusal> hrtf_refusal)
      : device_(std::move(device)),
        handle_(handle),
        extensions_(extensions),
        hrtf_refusal_(std::move(hrtf_refusal)) {}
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
  // alcRenderSamplesSOFT, for a loopback device; null for any other.
  [[nodiscard]] LPALCRENDERSAMPLESSOFT render_samples() const { return device_.render_samples(); }
  [[nodiscard]] ALCcontext* handle() const { return handle_; }
  [[nodiscard]] const DeviceExtensions& extensions() const { return extensions_; }
  [[nodiscard]] const std::optional<HrtfRefusal>& hrtf_refusal() const { return hrtf_refusal_; }

 private:
  OpenDevice device_;
  ALCcontext* handle_;
  DeviceExtensions extensions_;
  std::optional<HrtfRefusal> hrtf_refusal_;
};

// Makes the context current. Every group of AL calls on it begins so, even
// though the context never changes in this program: a library or another
// thread may have made another context current in between, and AL calls go
// to whichever is current.
void make_current(const AudioContext& context);

}  // namespace hanoi
