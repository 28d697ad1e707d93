#include "audio/audio_context.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/device_list.hpp"
#include "audio/internal/context_record.hpp"
#include "audio/internal/loopback_audio.hpp"
#include "audio/listener.hpp"
#include "sound_stage.hpp"

namespace hanoi {

namespace {

// The output devices that OpenAL lists, each name as its bytes.
std::vector<std::string> listed_devices(const OpenAl& openal) {
  const ALCenum specifier = openal.all_devices_specifier().value_or(ALC_DEVICE_SPECIFIER);
  return parse_device_list(openal.api().alcGetString(nullptr, specifier));
}

// The names as the device lines print them.
std::vector<std::string> printed_names(const std::vector<std::string>& listed) {
  std::vector<std::string> names;
  std::ranges::transform(listed, std::back_inserter(names), repair_utf8);
  return names;
}

// The listed devices, their lines written; none when `write_line` refused a
// line.
std::optional<std::vector<std::string>> list_output_devices(const OpenAl& openal,
                                                            const DeviceLineWriter& write_line) {
  auto listed = listed_devices(openal);
  if (!std::ranges::all_of(listed,
                           [&](const std::string& name) { return write_line("Found device: " + repair_utf8(name)); })) {
    return std::nullopt;
  }
  return listed;
}

// The listed name that `name` stands for: the one of the same bytes, or else
// the first that its device line prints as `name`, since a name that is no
// valid UTF-8 is printed repaired. None for a name that is not listed.
const std::string* listed_name_for(const std::vector<std::string>& listed, const std::string& name) {
  const auto same = std::ranges::find(listed, name);
  if (same != listed.end()) {
    return &*same;
  }
  const auto printed_the_same = std::ranges::find(listed, name, repair_utf8);
  return printed_the_same != listed.end() ? &*printed_the_same : nullptr;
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

// The default device, or the one of the listed devices that `name` names;
// a name that is not listed is handed to OpenAL as it is.
std::expected<OpenDevice, AudioError> open_playback_device(OpenAl openal, const std::vector<std::string>& listed,
                                                           const std::optional<std::string>& name) {
  const std::string* listed_name = name ? listed_name_for(listed, *name) : nullptr;
  const char* opened = listed_name != nullptr ? listed_name->c_str() : name ? name->c_str() : nullptr;
  ALCdevice* handle = openal.api().alcOpenDevice(opened);
  if (handle == nullptr && name) {
    return std::unexpected(
        AudioError{AudioErrorKind::BadDevice, NamedDevice{*name, listed_name != nullptr, printed_names(listed)}});
  }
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

// The attributes of a loopback device's context that mixes stereo `mixed`
// samples at `rate`: without the output limiter, which only a mix near full
// scale would need (a run peaks at a tenth of it) and which delays every
// tone by its millisecond of look-ahead, so that the tones begin in the file
// on the frame at which the run's clock starts them; and without the
// auxiliary sends of effects, which a render never uses and whose state
// every voice of every context would hold.
std::vector<ALCint> loopback_attributes(SampleType mixed, std::int32_t rate) {
  return {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,    loopback_type(mixed),
          ALC_FREQUENCY,            rate,            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
          ALC_MAX_AUXILIARY_SENDS,  0};
}

// A loopback device, and the samples it mixes: the first of `wanted` that it
// offers.
std::expected<std::pair<OpenDevice, SampleType>, AudioError> open_loopback_device(
    OpenAl openal, std::initializer_list<SampleType> wanted, std::int32_t rate) {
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
  for (const SampleType mixed : wanted) {
    if (loopback->is_render_format_supported(handle, rate, ALC_STEREO_SOFT, loopback_type(mixed)) == ALC_TRUE) {
      return std::pair{std::move(device), mixed};
    }
  }
  return std::unexpected(AudioError{AudioErrorKind::BadValue});
}

// The name of an HRTF status that OpenAL reports for a device that mixes
// without it.
std::string hrtf_status_name(ALCint status) {
  switch (status) {
    case ALC_HRTF_DISABLED_SOFT: return "ALC_HRTF_DISABLED_SOFT";
    case ALC_HRTF_DENIED_SOFT: return "ALC_HRTF_DENIED_SOFT";
    case ALC_HRTF_UNSUPPORTED_FORMAT_SOFT: return "ALC_HRTF_UNSUPPORTED_FORMAT_SOFT";
    default: return "status " + std::to_string(status);
  }
}

// Why a device whose context asked for HRTF mixes without it, once the
// context is made; none where it gives it. `status_property` is
// ALC_HRTF_STATUS_SOFT, where the device offers HRTF.
std::optional<HrtfRefusal> refusal_of_hrtf(const OpenDevice& device, std::optional<ALCenum> status_property) {
  if (!status_property) {
    return HrtfRefusal{};
  }
  // Stays so where the device does not answer.
  ALCint status = -1;
  device.openal().api().alcGetIntegerv(device.handle(), *status_property, 1, &status);
  if (status == ALC_HRTF_ENABLED_SOFT || status == ALC_HRTF_REQUIRED_SOFT ||
      status == ALC_HRTF_HEADPHONES_DETECTED_SOFT) {
    return std::nullopt;
  }
  return HrtfRefusal{hrtf_status_name(status)};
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

// A context on `device` with the pairs of `attributes`, and HRTF asked for
// where `hrtf` says so and the device offers it; without any attribute list
// where there is none. Its listener is placed.
std::expected<AudioContext, AudioError> create_context(OpenDevice device, std::vector<ALCint> attributes, Hrtf hrtf) {
  const OpenAl& openal = device.openal();
  const std::optional<ALCenum> hrtf_status_property =
      hrtf == Hrtf::Asked ? openal.check_hrtf(device.handle()) : std::nullopt;
  if (hrtf_status_property) {
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_TRUE});
  }
  if (!attributes.empty()) {
    attributes.push_back(0);
  }
  ALCcontext* handle =
      openal.api().alcCreateContext(device.handle(), attributes.empty() ? nullptr : attributes.data());
  if (handle == nullptr) {
    auto tested = openal.test_alc_error(device.handle());
    return std::unexpected(tested ? AudioError{AudioErrorKind::NullResult} : std::move(tested.error()));
  }
  openal.make_current(handle);
  const DeviceExtensions extensions = openal.check_device_extensions(device.handle());
  auto hrtf_refusal = hrtf == Hrtf::Asked ? refusal_of_hrtf(device, hrtf_status_property) : std::nullopt;
  AudioContext context(
      std::make_shared<const AudioContext::Record>(std::move(device), handle, extensions, std::move(hrtf_refusal)));
  if (auto placed = place_listener(context); !placed) {
    return std::unexpected(std::move(placed.error()));
  }
  return context;
}

}  // namespace

void make_current(const AudioContext& context) {
  context.record().openal().make_current(context.record().handle());
}

const std::optional<HrtfRefusal>& AudioContext::hrtf_refusal() const { return record_->hrtf_refusal(); }

namespace {

// The set-up that a live run and a render share: the library, the device
// lines through `write_line`, the device that `open_device` opens, given the
// listed ones, and a context on it with the pairs of attributes that
// `attributes` gives once it is open and HRTF as `hrtf` asks, its listener
// placed (create_context).
template <typename OpenDeviceFunction, typename AttributesFunction>
std::expected<AudioContext, AudioError> open_output(const DeviceLineWriter& write_line, OpenDeviceFunction open_device,
                                                    AttributesFunction attributes, Hrtf hrtf) {
  auto openal = OpenAl::load();
  if (!openal) {
    return std::unexpected(std::move(openal.error()));
  }
  const auto listed = list_output_devices(*openal, write_line);
  if (!listed) {
    return std::unexpected(AudioError{AudioErrorKind::Cancelled});
  }
  auto device = open_device(std::move(*openal), *listed);
  if (!device) {
    return std::unexpected(std::move(device.error()));
  }
  return create_context(std::move(*device), attributes(), hrtf);
}

}  // namespace

std::expected<AudioContext, AudioError> open_audio(const DeviceLineWriter& write_line,
                                                   const std::optional<std::string>& device, Hrtf hrtf) {
  return open_output(
      write_line,
      [&device](OpenAl openal, const std::vector<std::string>& listed) {
        return open_playback_device(std::move(openal), listed, device);
      },
      [] { return std::vector<ALCint>{}; }, hrtf);
}

std::expected<LoopbackAudio, AudioError> open_loopback_audio(const DeviceLineWriter& write_line, SampleType samples,
                                                            std::int32_t rate, Hrtf hrtf) {
  SampleType mixed = samples;
  auto audio = open_output(
      write_line,
      [samples, rate, &mixed](OpenAl openal,
                              const std::vector<std::string>& /*listed*/) -> std::expected<OpenDevice, AudioError> {
        // Floats where the device offers them, which libsndfile then
        // converts as the file needs: no dither in the mix, and so silence
        // that is exact.
        auto opened = open_loopback_device(std::move(openal), {SampleType::Float, samples}, rate);
        if (!opened) {
          return std::unexpected(std::move(opened.error()));
        }
        mixed = opened->second;
        return std::move(opened->first);
      },
      [&mixed, rate] { return loopback_attributes(mixed, rate); }, hrtf);
  if (!audio) {
    return std::unexpected(std::move(audio.error()));
  }
  return LoopbackAudio{std::move(*audio), mixed};
}

std::expected<AudioContext, AudioError> open_loopback_beside(const AudioContext& loopback, SampleType mixed,
                                                            std::int32_t rate, Hrtf hrtf) {
  auto opened = open_loopback_device(loopback.record().openal(), {mixed}, rate);
  if (!opened) {
    return std::unexpected(std::move(opened.error()));
  }
  return create_context(std::move(opened->first), loopback_attributes(mixed, rate), hrtf);
}

std::expected<void, AudioError> set_volume(const AudioContext& context, std::uint32_t percent) {
  // The default's level is OpenAL's own, left untouched.
  if (percent == DEFAULT_VOLUME) {
    return {};
  }
  make_current(context);
  context.record().api().alListenerf(AL_GAIN, static_cast<ALfloat>(percent) / 100.0F);
  return context.record().openal().test_al_error();
}

std::expected<OutputList, AudioError> list_outputs() {
  const auto openal = OpenAl::load();
  if (!openal) {
    return std::unexpected(openal.error());
  }
  const auto listed = listed_devices(*openal);
  OutputList outputs{printed_names(listed), std::nullopt};
  // The default is named by the specifier that goes with the list's.
  const ALCenum default_specifier =
      openal->all_devices_specifier()
          ? openal->api().alcGetEnumValue(nullptr, "ALC_DEFAULT_ALL_DEVICES_SPECIFIER")
          : ALC_DEFAULT_DEVICE_SPECIFIER;
  const char* default_name = default_specifier != 0 ? openal->api().alcGetString(nullptr, default_specifier) : nullptr;
  if (default_name != nullptr && std::ranges::find(listed, default_name) != listed.end()) {
    outputs.default_name = repair_utf8(default_name);
  }
  return outputs;
}

}  // namespace hanoi
