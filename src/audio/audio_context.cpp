#include "audio/audio_context.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "audio/device_list.hpp"
#include "audio/internal/context_record.hpp"

namespace hanoi {

namespace {

constexpr std::array<ALfloat, 3> LISTENER_POSITION{1.0F, 4.0F, 5.0F};
constexpr std::array<ALfloat, 3> LISTENER_VELOCITY{2.5F, 0.0F, 0.0F};
// The at-vector, along +z rather than OpenAL's default -z, then the up-vector.
constexpr std::array<ALfloat, 6> LISTENER_ORIENTATION{0.0F, 0.0F, 1.0F, 0.0F, 1.0F, 0.0F};

// False when `write_line` refused a line.
bool list_output_devices(const OpenAl& openal, const DeviceLineWriter& write_line) {
  const ALCenum specifier = openal.all_devices_specifier().value_or(ALC_DEVICE_SPECIFIER);
  return std::ranges::all_of(parse_device_list(openal.api().alcGetString(nullptr, specifier)),
                             [&](const std::string& name) { return write_line("Found device: " + repair_utf8(name)); });
}

// The program is written against OpenAL 1.1: any later 1.x keeps its calls,
// another major version need not.
bool is_supported(const DeviceVersion& version) { return version.major == 1 && version.minor >= 1; }

std::expected<void, AudioError> check_version(const OpenDevice& device) {
  DeviceVersion version{0, 0};
  device.openal().api().alcGetIntegerv(device.handle(), ALC_MAJOR_VERSION, 1, &version.major);
  device.openal().api().alcGetIntegerv(device.handle(), ALC_MINOR_VERSION, 1, &version.minor);
  if (!is_supported(version)) {
    return std::unexpected(AudioError{AudioErrorKind::VersionRefused, version});
  }
  return {};
}

std::expected<OpenDevice, AudioError> open_default_device(OpenAl openal) {
  ALCdevice* handle = openal.api().alcOpenDevice(nullptr);
  if (handle == nullptr) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  OpenDevice device(std::move(openal), handle);
  if (auto checked = check_version(device); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return device;
}

ALCenum loopback_type(SampleType samples) {
  return samples == SampleType::Int16 ? ALC_SHORT_SOFT : ALC_FLOAT_SOFT;
}

std::expected<OpenDevice, AudioError> open_loopback_device(OpenAl openal, SampleType samples) {
  const auto loopback = openal.check_loopback();
  if (!loopback) {
    return std::unexpected(AudioError{
        AudioErrorKind::LoadFailure,
        SystemError{"the OpenAL library offers no ALC_SOFT_loopback device, which rendering needs"}});
  }
  ALCdevice* handle = loopback->open_device(nullptr);
  if (handle == nullptr) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  OpenDevice device(std::move(openal), handle, loopback->render_samples);
  if (auto checked = check_version(device); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  if (loopback->is_render_format_supported(handle, FILE_RATE, ALC_STEREO_SOFT, loopback_type(samples)) !=
      ALC_TRUE) {
    return std::unexpected(AudioError{AudioErrorKind::BadValue});
  }
  return device;
}

std::expected<AudioContext, AudioError> create_context(OpenDevice device, const ALCint* attributes) {
  const OpenAl& openal = device.openal();
  ALCcontext* handle = openal.api().alcCreateContext(device.handle(), attributes);
  if (handle == nullptr) {
    auto tested = openal.test_alc_error(device.handle());
    return std::unexpected(tested ? AudioError{AudioErrorKind::NullResult} : std::move(tested.error()));
  }
  openal.make_current(handle);
  const DeviceExtensions extensions = openal.check_device_extensions(device.handle());
  return AudioContext(std::make_shared<const AudioContext::Record>(std::move(device), handle, extensions));
}

std::expected<void, AudioError> place_listener(const AudioContext& context) {
  struct Setting {
    ALenum property;
    const ALfloat* values;
  };
  const std::array<Setting, 3> settings{{
      {AL_POSITION, LISTENER_POSITION.data()},
      {AL_VELOCITY, LISTENER_VELOCITY.data()},
      {AL_ORIENTATION, LISTENER_ORIENTATION.data()},
  }};
  for (const Setting& setting : settings) {
    make_current(context);
    context.record().api().alListenerfv(setting.property, setting.values);
    if (auto tested = context.record().openal().test_al_error(); !tested) {
      return tested;
    }
  }
  return {};
}

}  // namespace

void make_current(const AudioContext& context) { make_current(context.record()); }

void make_current(const AudioContext::Record& record) { record.openal().make_current(record.handle()); }

namespace {

// The set-up that a live run and a render share: the library, the device
// lines through `write_line`, the device that `open_device` opens, a context
// on it with `attributes` (none for null) and the listener.
template <typename OpenDeviceFunction>
std::expected<AudioContext, AudioError> open_output(const DeviceLineWriter& write_line, OpenDeviceFunction open_device,
                                                    const ALCint* attributes) {
  auto openal = OpenAl::load();
  if (!openal) {
    return std::unexpected(std::move(openal.error()));
  }
  if (!list_output_devices(*openal, write_line)) {
    return std::unexpected(AudioError{AudioErrorKind::Cancelled});
  }
  auto device = open_device(std::move(*openal));
  if (!device) {
    return std::unexpected(std::move(device.error()));
  }
  auto context = create_context(std::move(*device), attributes);
  if (!context) {
    return context;
  }
  if (auto placed = place_listener(*context); !placed) {
    return std::unexpected(std::move(placed.error()));
  }
  return context;
}

}  // namespace

std::expected<AudioContext, AudioError> open_audio(const DeviceLineWriter& write_line) {
  return open_output(write_line, open_default_device, nullptr);
}

std::expected<AudioContext, AudioError> open_loopback_audio(const DeviceLineWriter& write_line, SampleType samples) {
  // Without the output limiter, which only a mix near full scale would need
  // (a run peaks at a tenth of it) and which delays every tone by its
  // millisecond of look-ahead: the tones then begin in the file on the frame
  // at which the run's clock starts them.
  const std::array<ALCint, 9> attributes{
      ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,    loopback_type(samples),
      ALC_FREQUENCY,            FILE_RATE,       ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
      0};
  return open_output(
      write_line, [samples](OpenAl openal) { return open_loopback_device(std::move(openal), samples); },
      attributes.data());
}

}  // namespace hanoi
