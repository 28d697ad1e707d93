#include "audio/audio_context.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <string>
#include <utility>

#include "audio/device_list.hpp"
#include "audio/internal/context_record.hpp"
#include "console.hpp"

namespace hanoi {

namespace {

constexpr std::array<ALfloat, 3> LISTENER_POSITION{1.0F, 4.0F, 5.0F};
constexpr std::array<ALfloat, 3> LISTENER_VELOCITY{2.5F, 0.0F, 0.0F};
// The at-vector, along +z rather than OpenAL's default -z, then the up-vector.
constexpr std::array<ALfloat, 6> LISTENER_ORIENTATION{0.0F, 0.0F, 1.0F, 0.0F, 1.0F, 0.0F};

void list_output_devices(const OpenAl& openal) {
  const ALCenum specifier = openal.all_devices_specifier().value_or(ALC_DEVICE_SPECIFIER);
  for (const std::string& name : parse_device_list(openal.api().alcGetString(nullptr, specifier))) {
    print_line("Found device: " + repair_utf8(name));
  }
}

// The program is written against OpenAL 1.1: any later 1.x keeps its calls,
// another major version need not.
bool is_supported(const DeviceVersion& version) { return version.major == 1 && version.minor >= 1; }

std::expected<OpenDevice, AudioError> open_default_device(OpenAl openal) {
  ALCdevice* handle = openal.api().alcOpenDevice(nullptr);
  if (handle == nullptr) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  OpenDevice device(std::move(openal), handle);
  DeviceVersion version{0, 0};
  device.openal().api().alcGetIntegerv(handle, ALC_MAJOR_VERSION, 1, &version.major);
  device.openal().api().alcGetIntegerv(handle, ALC_MINOR_VERSION, 1, &version.minor);
  if (!is_supported(version)) {
    return std::unexpected(AudioError{AudioErrorKind::VersionRefused, version});
  }
  return device;
}

std::expected<AudioContext, AudioError> create_context(OpenDevice device) {
  const OpenAl& openal = device.openal();
  ALCcontext* handle = openal.api().alcCreateContext(device.handle(), nullptr);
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

void make_current(const AudioContext& context) {
  context.record().openal().make_current(context.record().handle());
}

std::expected<AudioContext, AudioError> open_audio() {
  auto openal = OpenAl::load();
  if (!openal) {
    return std::unexpected(std::move(openal.error()));
  }
  list_output_devices(*openal);
  auto device = open_default_device(std::move(*openal));
  if (!device) {
    return std::unexpected(std::move(device.error()));
  }
  auto context = create_context(std::move(*device));
  if (!context) {
    return context;
  }
  if (auto placed = place_listener(*context); !placed) {
    return std::unexpected(std::move(placed.error()));
  }
  return context;
}

}  // namespace hanoi
