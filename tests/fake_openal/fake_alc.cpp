// The ALC half of the fake OpenAL library: devices, contexts, extensions and
// their errors. The capture API and the calls about contexts that the program
// never makes only log.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device_clock.hpp"
#include "fake_state.hpp"

namespace fake_openal {

namespace {

// alcGetString gives this name for any open device. The name passed to alcOpenDevice is not handed
// to the new device, so it cannot be read back.
constexpr const char* DEVICE_NAME = "Fake Device";
// ALC gives a list of devices as names that each end in a NUL, with one more NUL to close the
// list. The written NUL and the one that ends every literal make an empty list that a reader can
// walk without running past its end.
constexpr const char* NO_CAPTURE_DEVICES = "\0";

// Both ends are given to std::equal, so the lengths must match too: "ALC_EXT" does not match
// "ALC_EXT_disconnect", while "alc_ext_DISCONNECT" does. `b` is measured here and must not be
// null, which alcIsExtensionPresent makes sure of.
bool same_text_ignoring_case(const std::string& a, const char* b) {
  return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b), [](char x, char y) {
    // std::tolower is undefined for negative values other than EOF, and a plain char above 127 may
    // be negative, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Unlike the comparison above, this one minds the case. `name` is compared with std::string
// objects, so it must not be null.
bool contains(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The device that an ALC call names: the open device, or none for null. An
// unknown handle raises ALC_INVALID_DEVICE and gives false.
bool named_device(Call& call, ALCdevice* handle, Device*& device) {
  // `device` is set on every path. A null handle gives true with a null device, because many ALC
  // queries allow it, so a caller that needs a real device must test for null itself.
  device = the_fake.open_device(handle);
  call.names(device);
  if (handle != nullptr && device == nullptr) {
    // An unknown handle has no device that could keep the error, so it is raised against none.
    the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
    return false;
  }
  return true;
}

// Gives null both for a null handle and for an unknown one, but raises an error only for the
// unknown one. Callers tell the two apart by looking at the handle they passed in.
Context* named_context(Call& call, ALCcontext* handle) {
  Context* context = the_fake.live_context(handle);
  if (context != nullptr) {
    // A context can outlive the closing of its device, as alcCloseDevice leaves contexts alone.
    // The call then names no device instead of a closed one.
    call.names(context->device->open ? context->device : nullptr);
  } else if (handle != nullptr) {
    the_fake.raise_alc(call, nullptr, ALC_INVALID_CONTEXT);
  }
  return context;
}

// What alcGetIntegerv gives for `parameter` on `device` (none for the null
// device): nothing for one it does not know.
std::vector<ALCint> integers_of(ALCenum parameter, const Device* device) {
  // The length of the result matters as much as its values: query_integers takes it as the room
  // the caller must provide, and an empty result as an unknown parameter. So asking for
  // ALC_FREQUENCY without a device ends in ALC_INVALID_ENUM.
  const Settings& settings = the_fake.settings();
  switch (parameter) {
    case ALC_MAJOR_VERSION: return {settings.major_version};
    case ALC_MINOR_VERSION: return {settings.minor_version};
    // The size counts the list given for ALC_ALL_ATTRIBUTES below, which is just its closing 0.
    // The two must change together, since a program sizes its array by this answer.
    case ALC_ATTRIBUTES_SIZE: return {1};
    case ALC_ALL_ATTRIBUTES: return {0};
    case ALC_FREQUENCY:
      if (device != nullptr) return {settings.frequency};
      return {};
    case ALC_REFRESH:
      if (device != nullptr) return {refresh_of(settings.frequency, settings.update)};
      return {};
    case ALC_CONNECTED:
      // The flag goes false when alSourcePlay reaches the call at which a test wants the device
      // lost.
      if (device != nullptr) return {device->connected ? ALC_TRUE : ALC_FALSE};
      return {};
    case ALC_HRTF_STATUS_SOFT:
      if (device != nullptr) {
        // A status fixed in the settings wins, so a test can have HRTF refused or forced whatever
        // the program wants. Without one the answer follows what the attributes of
        // alcCreateContext asked for.
        return {settings.hrtf_status.value_or(device->hrtf_asked ? ALC_HRTF_ENABLED_SOFT : ALC_HRTF_DISABLED_SOFT)};
      }
      return {};
    default: return {};
  }
}

// What alcGetInteger64vSOFT gives for `parameter` on `device`, which it needs:
// the clock, the latency, or both.
std::vector<ALCint64SOFT> clock_values_of(ALCenum parameter, const Device* device) {
  // The empty result makes query_integers raise ALC_INVALID_ENUM, so a null device is answered
  // like an unknown parameter.
  if (device == nullptr) {
    return {};
  }
  switch (parameter) {
    case ALC_DEVICE_CLOCK_SOFT: return {the_fake.read_clock()};
    case ALC_DEVICE_LATENCY_SOFT: return {the_fake.settings().latency_ns};
    // The clock comes first and the latency second, the order that callers rely on to tell them
    // apart. Both values come from one query, so `values_out` needs room for two.
    case ALC_DEVICE_CLOCK_LATENCY_SOFT: return {the_fake.read_clock(), the_fake.settings().latency_ns};
    default: return {};
  }
}

// An integer query of ALC: `values_out` gets what `values_of` gives for the
// parameter on the named device, or the call raises the error that OpenAL
// Soft would: for a parameter it does not know, or too little room.
template <typename Value, typename ValuesOf>
void query_integers(const char* function, ALCdevice* device, ALCenum parameter, ALCsizei size, Value* values_out,
                    ValuesOf values_of) {
  Call call(function);
  Device* named = nullptr;
  // Stays 0 on every path that raises an error, so the log below does not read an array that was
  // not filled, or that is null.
  std::size_t written = 0;
  if (named_device(call, device, named)) {
    // The room is checked before values_of runs, so a query that could not be answered anyway does
    // not read the clock.
    if (size <= 0 || values_out == nullptr) {
      the_fake.raise_alc(call, named, ALC_INVALID_VALUE);
    } else if (const std::vector<Value> found = values_of(parameter, named); found.empty()) {
      the_fake.raise_alc(call, named, ALC_INVALID_ENUM);
    } else if (static_cast<std::size_t>(size) < found.size()) {
      // Too little room writes nothing at all, not even the part that would fit:
      // ALC_DEVICE_CLOCK_LATENCY_SOFT finds two values, so a size of 1 raises ALC_INVALID_VALUE.
      // The size is above 0 by now, so the cast keeps its value.
      the_fake.raise_alc(call, named, ALC_INVALID_VALUE);
    } else {
      std::copy(found.begin(), found.end(), values_out);
      written = found.size();
    }
  }
  // The values are an output, so the arguments can be logged only at the end.
  call.arguments({the_fake.name_of(device), enumeration(parameter), decimal(size),
                  values(values_out, written, as_decimal)});
}

// alcGetString also accepts an error code as its parameter and gives its text. Null means that the
// number is not an error code either, which alcGetString turns into ALC_INVALID_ENUM.
const char* alc_error_text(int code) {
  switch (code) {
    case ALC_NO_ERROR: return "No Error";
    case ALC_INVALID_DEVICE: return "Invalid Device";
    case ALC_INVALID_CONTEXT: return "Invalid Context";
    case ALC_INVALID_ENUM: return "Invalid Enum";
    case ALC_INVALID_VALUE: return "Invalid Value";
    case ALC_OUT_OF_MEMORY: return "Out of Memory";
    default: return nullptr;
  }
}

// What alcGetProcAddress or alcGetEnumValue gives for `name` on `device`: its
// entry in `known`, or zero for a name that it does not know or that a test
// has left unresolved.
template <typename Value>
Value resolved(Call& call, ALCdevice* device, const char* name, const std::map<std::string, Value>& known) {
  Device* named = nullptr;
  if (!named_device(call, device, named)) {
    return Value{};
  }
  // The name must be tested before the lookup, which makes a std::string of it and cannot do so
  // from null.
  if (name == nullptr) {
    the_fake.raise_alc(call, named, ALC_INVALID_VALUE);
    return Value{};
  }
  const auto found = known.find(name);
  // An unknown name and one listed as unresolved both give Value{}, a null pointer or 0, and raise
  // no error. The list in the settings takes precedence, so a test can hide an entry that `known`
  // has. Names are matched with their case.
  return found != known.end() && !contains(the_fake.settings().unresolved, name) ? found->second : Value{};
}

// Makes `context` current as `make` does, for alcMakeContextCurrent and
// alcSetThreadContext alike.
template <typename Make>
ALCboolean make_current(const char* function, ALCcontext* context, Make make) {
  Call call(function);
  call.arguments({the_fake.name_of(context)});
  Context* named = named_context(call, context);
  // Null is a valid request, to have no context current, so it succeeds although `named` is null.
  // Only an unknown handle fails, and named_context has raised ALC_INVALID_CONTEXT for it.
  const bool made = named != nullptr || context == nullptr;
  // After a failure `make` is not run, so the context that was current stays so.
  if (made) make(named);
  return call.returns<ALCboolean>(made ? ALC_TRUE : ALC_FALSE, boolean(made));
}

// The value that context attributes give `attribute`, or `otherwise`.
ALCint attribute_of(const ALCint* attributes, ALCint attribute, ALCint otherwise) {
  // The list holds pairs and ends with a 0 in an attribute's place. Stepping by two keeps values
  // out of that test: in ALC_HRTF_SOFT, ALC_FALSE, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, 0 the
  // ALC_FALSE is also 0, but it sits at index 1 and does not end the search. If an attribute
  // appears twice, the first one counts.
  for (std::size_t i = 0; attributes != nullptr && attributes[i] != 0; i += 2) {
    if (attributes[i] == attribute) {
      return attributes[i + 1];
    }
  }
  return otherwise;
}

// The bytes of a stereo frame of the sample type that context attributes ask
// a loopback device for.
std::size_t frame_bytes_of(const ALCint* attributes) {
  // Two channels of float make 8 bytes and two of ALshort make 4. A missing type, or one other
  // than ALC_FLOAT_SOFT, is counted as ALshort. alcRenderSamplesSOFT relies on this to know how
  // much to clear.
  return attribute_of(attributes, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT) == ALC_FLOAT_SOFT ? 2 * sizeof(float)
                                                                                          : 2 * sizeof(ALshort);
}

// A device of the name, or the default one for null; a loopback device
// takes any name.
ALCdevice* open_device(const char* function, const ALCchar* name, bool any_name) {
  Call call(function);
  call.arguments({quoted(name)});
  ALCdevice* device = nullptr;
  // A function listed in null_results gives null whatever the name is. The test for null must come
  // before lists, so that the default device does not depend on a lookup. A refused name gives
  // null without raising an ALC error here.
  if (!contains(the_fake.settings().null_results, function) && (any_name || name == nullptr || the_fake.lists(name))) {
    device = the_fake.make_device();
  }
  return call.returns(device, the_fake.name_of(device));
}

}  // namespace

}  // namespace fake_openal

using namespace fake_openal;

extern "C" {

// Contexts.

ALC_API ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice* device, const ALCint* attributes) {
  Call call("alcCreateContext");
  // Ends as the index of the closing 0. For ALC_FREQUENCY, 44100, 0 it stops at 2, and the one
  // added below puts the 0 in the log as well, three values in all.
  std::size_t attribute_count = 0;
  while (attributes != nullptr && attributes[attribute_count] != 0) attribute_count += 2;
  call.arguments({the_fake.name_of(device), values(attributes, attribute_count + 1, as_decimal)});
  Device* named = nullptr;
  ALCcontext* made = nullptr;
  // named_device lets a null handle pass, but a context needs a device, so null is refused here.
  // An unknown handle has raised its error already and leaves `named` null, so it falls past both
  // branches and the result is null.
  if (named_device(call, device, named) && device == nullptr) {
    the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
  } else if (named != nullptr && !contains(the_fake.settings().null_results, "alcCreateContext")) {
    made = the_fake.make_context(named);
    // These two are kept on the device and not on the context, so the attributes of the context
    // created last decide the size of rendered frames and the HRTF status that alcGetIntegerv
    // reports.
    named->frame_bytes = frame_bytes_of(attributes);
    named->hrtf_asked = attribute_of(attributes, ALC_HRTF_SOFT, ALC_FALSE) == ALC_TRUE;
  }
  return call.returns(made, the_fake.name_of(made));
}

// The checks and the result are shared with alcSetThreadContext; the two differ only in the action
// handed over, here for the whole process and there for the calling thread.
ALC_API ALCboolean ALC_APIENTRY alcMakeContextCurrent(ALCcontext* context) {
  return make_current("alcMakeContextCurrent", context, [](Context* named) { the_fake.make_process_current(named); });
}

ALC_API ALCboolean ALC_APIENTRY alcSetThreadContext(ALCcontext* context) {
  return make_current("alcSetThreadContext", context, [](Context* named) { the_fake.make_thread_current(named); });
}

ALC_API void ALC_APIENTRY alcProcessContext(ALCcontext* context) {
  only_logged("alcProcessContext", {the_fake.name_of(context)});
}

ALC_API void ALC_APIENTRY alcSuspendContext(ALCcontext* context) {
  only_logged("alcSuspendContext", {the_fake.name_of(context)});
}

ALC_API void ALC_APIENTRY alcDestroyContext(ALCcontext* context) {
  Call call("alcDestroyContext");
  call.arguments({the_fake.name_of(context)});
  // Unlike the two calls that make a context current, this one treats null as an error.
  // named_context raises nothing for null, so the branch below does, while an unknown handle
  // already has its error.
  if (Context* named = named_context(call, context)) {
    the_fake.forget_context(named);
  } else if (context == nullptr) {
    the_fake.raise_alc(call, nullptr, ALC_INVALID_CONTEXT);
  }
}

// The context that the fake holds as current is not looked up here, so this is no way to check
// what alcMakeContextCurrent did.
ALC_API ALCcontext* ALC_APIENTRY alcGetCurrentContext(void) {
  return only_logged<ALCcontext*>("alcGetCurrentContext", {});
}

ALC_API ALCdevice* ALC_APIENTRY alcGetContextsDevice(ALCcontext* context) {
  return only_logged<ALCdevice*>("alcGetContextsDevice", {the_fake.name_of(context)});
}

// Devices.

ALC_API ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* name) { return open_device("alcOpenDevice", name, false); }

ALC_API ALCboolean ALC_APIENTRY alcCloseDevice(ALCdevice* device) {
  Call call("alcCloseDevice");
  call.arguments({the_fake.name_of(device)});
  Device* named = nullptr;
  if (!named_device(call, device, named) || named == nullptr) {
    // An unknown handle got its error from named_device, so it is raised here for null alone and
    // not a second time.
    if (device == nullptr) the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
    return call.returns<ALCboolean>(ALC_FALSE, "0");
  }
  // The device is marked as closed and not destroyed here. Contexts point to it, and named_context
  // reads this flag through them after the closing.
  named->open = false;
  return call.returns<ALCboolean>(ALC_TRUE, "1");
}

// Errors, extensions and queries.

ALC_API ALCenum ALC_APIENTRY alcGetError(ALCdevice* device) {
  Call call("alcGetError");
  call.arguments({the_fake.name_of(device)});
  // named_device is not used, because it would raise an error for an unknown handle, and asking
  // for the error would then leave a new one behind.
  Device* named = the_fake.open_device(device);
  call.names(named);
  // An unknown handle is answered with ALC_INVALID_DEVICE directly and no stored error is taken.
  // Null is valid and takes the error that belongs to no device.
  const ALCenum error =
      device != nullptr && named == nullptr ? ALC_INVALID_DEVICE : the_fake.take_alc_error(named);
  return call.returns(error, code(error));
}

ALC_API ALCboolean ALC_APIENTRY alcIsExtensionPresent(ALCdevice* device, const ALCchar* name) {
  Call call("alcIsExtensionPresent");
  call.arguments({the_fake.name_of(device), quoted(name)});
  Device* named = nullptr;
  bool offered = false;
  if (named_device(call, device, named)) {
    // Must come before the search, which measures the length of `name`. A null device is allowed,
    // and the same extensions are offered with or without one.
    if (name == nullptr) {
      the_fake.raise_alc(call, named, ALC_INVALID_VALUE);
    } else {
      const auto& extensions = the_fake.settings().extensions;
      offered = std::any_of(extensions.begin(), extensions.end(),
                            [&](const std::string& offer) { return same_text_ignoring_case(offer, name); });
    }
  }
  return call.returns<ALCboolean>(offered ? ALC_TRUE : ALC_FALSE, boolean(offered));
}

ALC_API ALCvoid* ALC_APIENTRY alcGetProcAddress(ALCdevice* device, const ALCchar* name) {
  // Built at the first call and kept. The extension functions are handed out as the fake's own, so
  // calls made through a fetched pointer are logged like the others. A function that the program
  // fetches by name has to be entered here, or it gets null.
  static const std::map<std::string, void*> known{
      {"alcSetThreadContext", reinterpret_cast<void*>(&alcSetThreadContext)},
      {"alcGetInteger64vSOFT", reinterpret_cast<void*>(&alcGetInteger64vSOFT)},
      {"alcLoopbackOpenDeviceSOFT", reinterpret_cast<void*>(&alcLoopbackOpenDeviceSOFT)},
      {"alcIsRenderFormatSupportedSOFT", reinterpret_cast<void*>(&alcIsRenderFormatSupportedSOFT)},
      {"alcRenderSamplesSOFT", reinterpret_cast<void*>(&alcRenderSamplesSOFT)},
  };
  Call call("alcGetProcAddress");
  call.arguments({the_fake.name_of(device), quoted(name)});
  void* address = resolved(call, device, name, known);
  // The log shows the name instead of the address, since addresses can change from one run to the
  // next and would make logs impossible to compare.
  return call.returns(address, address != nullptr ? name : "null");
}

ALC_API ALCenum ALC_APIENTRY alcGetEnumValue(ALCdevice* device, const ALCchar* name) {
  // Only names that the table holds are known; for another the result is 0 with no ALC error, the
  // same as for one that a test lists as unresolved.
  static const std::map<std::string, ALCenum> known{
      {"ALC_DEFAULT_DEVICE_SPECIFIER", ALC_DEFAULT_DEVICE_SPECIFIER},
      {"ALC_DEVICE_SPECIFIER", ALC_DEVICE_SPECIFIER},
      {"ALC_EXTENSIONS", ALC_EXTENSIONS},
      {"ALC_MAJOR_VERSION", ALC_MAJOR_VERSION},
      {"ALC_MINOR_VERSION", ALC_MINOR_VERSION},
      {"ALC_DEFAULT_ALL_DEVICES_SPECIFIER", ALC_DEFAULT_ALL_DEVICES_SPECIFIER},
      {"ALC_ALL_DEVICES_SPECIFIER", ALC_ALL_DEVICES_SPECIFIER},
      {"ALC_CONNECTED", ALC_CONNECTED},
      {"ALC_HRTF_STATUS_SOFT", ALC_HRTF_STATUS_SOFT},
  };
  Call call("alcGetEnumValue");
  call.arguments({the_fake.name_of(device), quoted(name)});
  const ALCenum value = resolved(call, device, name, known);
  return call.returns(value, code(value));
}

ALC_API const ALCchar* ALC_APIENTRY alcGetString(ALCdevice* device, ALCenum parameter) {
  Call call("alcGetString");
  call.arguments({the_fake.name_of(device), enumeration(parameter)});
  Device* named = nullptr;
  if (!named_device(call, device, named)) {
    return call.returns<const ALCchar*>(nullptr, "null");
  }
  switch (parameter) {
    case ALC_DEVICE_SPECIFIER:
    case ALC_ALL_DEVICES_SPECIFIER:
      // The same parameter means two things: without a device it asks for the whole list of
      // devices, and with one for that device's name.
      if (named == nullptr) {
        return call.returns(the_fake.device_list(), quoted_list(the_fake.device_list()));
      }
      return call.returns(DEVICE_NAME, quoted(DEVICE_NAME));
    case ALC_DEFAULT_DEVICE_SPECIFIER:
    case ALC_DEFAULT_ALL_DEVICES_SPECIFIER: {
      // The pointer leads into the settings' own string, so what the program receives stays valid
      // only as long as that string is left unchanged.
      const char* name = the_fake.settings().default_device.c_str();
      return call.returns(name, quoted(name));
    }
    case ALC_CAPTURE_DEVICE_SPECIFIER: return call.returns(NO_CAPTURE_DEVICES, quoted_list(NO_CAPTURE_DEVICES));
    case ALC_EXTENSIONS: return call.returns(the_fake.extensions(), quoted(the_fake.extensions()));
    default:
      // The parameter may be an error code, so its text is looked for before the parameter is
      // called unknown.
      if (const char* text = alc_error_text(parameter)) {
        return call.returns(text, quoted(text));
      }
      the_fake.raise_alc(call, named, ALC_INVALID_ENUM);
      return call.returns<const ALCchar*>(nullptr, "null");
  }
}

ALC_API void ALC_APIENTRY alcGetIntegerv(ALCdevice* device, ALCenum parameter, ALCsizei size,
                                         ALCint* values_out) {
  query_integers("alcGetIntegerv", device, parameter, size, values_out, integers_of);
}

// ALC_SOFT_device_clock's query.
ALC_API void ALC_APIENTRY alcGetInteger64vSOFT(ALCdevice* device, ALCenum parameter, ALsizei size,
                                               ALCint64SOFT* values_out) {
  query_integers("alcGetInteger64vSOFT", device, parameter, size, values_out, clock_values_of);
}

// ALC_SOFT_loopback: a device that renders silence in any format it is asked.

ALC_API ALCdevice* ALC_APIENTRY alcLoopbackOpenDeviceSOFT(const ALCchar* name) {
  // With `true` for any_name the list of devices is not consulted, so null_results is the one
  // thing here that can refuse to open a loopback device.
  return open_device("alcLoopbackOpenDeviceSOFT", name, true);
}

ALC_API ALCboolean ALC_APIENTRY alcIsRenderFormatSupportedSOFT(ALCdevice* device, ALCsizei frequency,
                                                              ALCenum channels, ALCenum type) {
  Call call("alcIsRenderFormatSupportedSOFT");
  call.arguments({the_fake.name_of(device), decimal(frequency), enumeration(channels), enumeration(type)});
  Device* named = nullptr;
  // An open device supports every format, and the frequency, channels and type are only logged.
  // Null passes named_device, hence the second test, and gives ALC_FALSE without an error being
  // raised here.
  const bool supported = named_device(call, device, named) && named != nullptr;
  return call.returns<ALCboolean>(supported ? ALC_TRUE : ALC_FALSE, boolean(supported));
}

ALC_API void ALC_APIENTRY alcRenderSamplesSOFT(ALCdevice* device, ALCvoid* buffer, ALCsizei samples) {
  Call call("alcRenderSamplesSOFT");
  call.arguments({the_fake.name_of(device), data(buffer), decimal(samples)});
  Device* named = nullptr;
  // With a null device, a null buffer or a count of 0 or less, the buffer is left as it was and
  // this body raises no error. An unknown handle does raise ALC_INVALID_DEVICE.
  if (named_device(call, device, named) && named != nullptr && buffer != nullptr && samples > 0) {
    // Zero bytes are silence both for ALshort and for float samples. `samples` counts frames, so
    // 100 of them clear 400 bytes for ALshort stereo and 800 for float, and the buffer must be at
    // least that large.
    std::memset(buffer, 0, named->frame_bytes * static_cast<std::size_t>(samples));
  }
}

// Capture: the fake has no capture device.

ALC_API ALCdevice* ALC_APIENTRY alcCaptureOpenDevice(const ALCchar* name, ALCuint frequency, ALCenum format,
                                                     ALCsizei size) {
  // Uses only_logged and not open_device, so no device is made and null_results is not consulted
  // for this name.
  return only_logged<ALCdevice*>("alcCaptureOpenDevice",
                                 {quoted(name), decimal(frequency), enumeration(format), decimal(size)});
}

ALC_API ALCboolean ALC_APIENTRY alcCaptureCloseDevice(ALCdevice* device) {
  return only_logged<ALCboolean>("alcCaptureCloseDevice", {the_fake.name_of(device)});
}

ALC_API void ALC_APIENTRY alcCaptureStart(ALCdevice* device) {
  only_logged("alcCaptureStart", {the_fake.name_of(device)});
}

ALC_API void ALC_APIENTRY alcCaptureStop(ALCdevice* device) {
  only_logged("alcCaptureStop", {the_fake.name_of(device)});
}

// The buffer's pointer is logged and this body copies no samples into it, unlike
// alcRenderSamplesSOFT, which clears its buffer.
ALC_API void ALC_APIENTRY alcCaptureSamples(ALCdevice* device, ALCvoid* buffer, ALCsizei samples) {
  only_logged("alcCaptureSamples", {the_fake.name_of(device), data(buffer), decimal(samples)});
}

}  // extern "C"
