// The OpenAL library, loaded at run time: its core API, looked up by name, and
// the extensions the program uses when they are offered. Only the audio layer
// sees this header; what is above it knows AudioContext, open_audio and the
// outputs alone.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <expected>
#include <memory>
#include <optional>

#include "audio/audio_error.hpp"
#include "audio/internal/dynamic_library.hpp"

namespace hanoi {

// Every entry point of the OpenAL 1.1 core API, in the order of OpenAL's own
// headers, with the type of its address.
#define HANOI_OPENAL_CORE_API(X) \
  X(alcCreateContext, LPALCCREATECONTEXT) \
  X(alcMakeContextCurrent, LPALCMAKECONTEXTCURRENT) \
  X(alcProcessContext, LPALCPROCESSCONTEXT) \
  X(alcSuspendContext, LPALCSUSPENDCONTEXT) \
  X(alcDestroyContext, LPALCDESTROYCONTEXT) \
  X(alcGetCurrentContext, LPALCGETCURRENTCONTEXT) \
  X(alcGetContextsDevice, LPALCGETCONTEXTSDEVICE) \
  X(alcOpenDevice, LPALCOPENDEVICE) \
  X(alcCloseDevice, LPALCCLOSEDEVICE) \
  X(alcGetError, LPALCGETERROR) \
  X(alcIsExtensionPresent, LPALCISEXTENSIONPRESENT) \
  X(alcGetProcAddress, LPALCGETPROCADDRESS) \
  X(alcGetEnumValue, LPALCGETENUMVALUE) \
  X(alcGetString, LPALCGETSTRING) \
  X(alcGetIntegerv, LPALCGETINTEGERV) \
  X(alcCaptureOpenDevice, LPALCCAPTUREOPENDEVICE) \
  X(alcCaptureCloseDevice, LPALCCAPTURECLOSEDEVICE) \
  X(alcCaptureStart, LPALCCAPTURESTART) \
  X(alcCaptureStop, LPALCCAPTURESTOP) \
  X(alcCaptureSamples, LPALCCAPTURESAMPLES) \
  X(alDopplerFactor, LPALDOPPLERFACTOR) \
  X(alDopplerVelocity, LPALDOPPLERVELOCITY) \
  X(alSpeedOfSound, LPALSPEEDOFSOUND) \
  X(alDistanceModel, LPALDISTANCEMODEL) \
  X(alEnable, LPALENABLE) \
  X(alDisable, LPALDISABLE) \
  X(alIsEnabled, LPALISENABLED) \
  X(alGetString, LPALGETSTRING) \
  X(alGetBooleanv, LPALGETBOOLEANV) \
  X(alGetIntegerv, LPALGETINTEGERV) \
  X(alGetFloatv, LPALGETFLOATV) \
  X(alGetDoublev, LPALGETDOUBLEV) \
  X(alGetBoolean, LPALGETBOOLEAN) \
  X(alGetInteger, LPALGETINTEGER) \
  X(alGetFloat, LPALGETFLOAT) \
  X(alGetDouble, LPALGETDOUBLE) \
  X(alGetError, LPALGETERROR) \
  X(alIsExtensionPresent, LPALISEXTENSIONPRESENT) \
  X(alGetProcAddress, LPALGETPROCADDRESS) \
  X(alGetEnumValue, LPALGETENUMVALUE) \
  X(alListenerf, LPALLISTENERF) \
  X(alListener3f, LPALLISTENER3F) \
  X(alListenerfv, LPALLISTENERFV) \
  X(alListeneri, LPALLISTENERI) \
  X(alListener3i, LPALLISTENER3I) \
  X(alListeneriv, LPALLISTENERIV) \
  X(alGetListenerf, LPALGETLISTENERF) \
  X(alGetListener3f, LPALGETLISTENER3F) \
  X(alGetListenerfv, LPALGETLISTENERFV) \
  X(alGetListeneri, LPALGETLISTENERI) \
  X(alGetListener3i, LPALGETLISTENER3I) \
  X(alGetListeneriv, LPALGETLISTENERIV) \
  X(alGenSources, LPALGENSOURCES) \
  X(alDeleteSources, LPALDELETESOURCES) \
  X(alIsSource, LPALISSOURCE) \
  X(alSourcef, LPALSOURCEF) \
  X(alSource3f, LPALSOURCE3F) \
  X(alSourcefv, LPALSOURCEFV) \
  X(alSourcei, LPALSOURCEI) \
  X(alSource3i, LPALSOURCE3I) \
  X(alSourceiv, LPALSOURCEIV) \
  X(alGetSourcef, LPALGETSOURCEF) \
  X(alGetSource3f, LPALGETSOURCE3F) \
  X(alGetSourcefv, LPALGETSOURCEFV) \
  X(alGetSourcei, LPALGETSOURCEI) \
  X(alGetSource3i, LPALGETSOURCE3I) \
  X(alGetSourceiv, LPALGETSOURCEIV) \
  X(alSourcePlayv, LPALSOURCEPLAYV) \
  X(alSourceStopv, LPALSOURCESTOPV) \
  X(alSourceRewindv, LPALSOURCEREWINDV) \
  X(alSourcePausev, LPALSOURCEPAUSEV) \
  X(alSourcePlay, LPALSOURCEPLAY) \
  X(alSourceStop, LPALSOURCESTOP) \
  X(alSourceRewind, LPALSOURCEREWIND) \
  X(alSourcePause, LPALSOURCEPAUSE) \
  X(alSourceQueueBuffers, LPALSOURCEQUEUEBUFFERS) \
  X(alSourceUnqueueBuffers, LPALSOURCEUNQUEUEBUFFERS) \
  X(alGenBuffers, LPALGENBUFFERS) \
  X(alDeleteBuffers, LPALDELETEBUFFERS) \
  X(alIsBuffer, LPALISBUFFER) \
  X(alBufferData, LPALBUFFERDATA) \
  X(alBufferf, LPALBUFFERF) \
  X(alBuffer3f, LPALBUFFER3F) \
  X(alBufferfv, LPALBUFFERFV) \
  X(alBufferi, LPALBUFFERI) \
  X(alBuffer3i, LPALBUFFER3I) \
  X(alBufferiv, LPALBUFFERIV) \
  X(alGetBufferf, LPALGETBUFFERF) \
  X(alGetBuffer3f, LPALGETBUFFER3F) \
  X(alGetBufferfv, LPALGETBUFFERFV) \
  X(alGetBufferi, LPALGETBUFFERI) \
  X(alGetBuffer3i, LPALGETBUFFER3I) \
  X(alGetBufferiv, LPALGETBUFFERIV)

// The addresses of the core API in the loaded library.
struct OpenAlFunctions {
#define HANOI_OPENAL_ADDRESS(name, type) type name = nullptr;
  HANOI_OPENAL_CORE_API(HANOI_OPENAL_ADDRESS)
#undef HANOI_OPENAL_ADDRESS
};

// What a device offers beyond OpenAL 1.1 that the playback uses, each member
// absent where it is not offered.
struct DeviceExtensions {
  // The value of ALC_CONNECTED, with ALC_EXT_disconnect: whether the device
  // is still there, say after its sound server went away.
  std::optional<ALCenum> connected;
  // alcGetInteger64vSOFT, with ALC_SOFT_device_clock: the device's latency
  // and its clock.
  LPALCGETINTEGER64VSOFT get_integer64 = nullptr;
  // With the clock, the device's rate (ALC_FREQUENCY) and its mixes a
  // second (ALC_REFRESH), 0 where it does not say.
  ALCint frequency = 0;
  ALCint refresh = 0;
};

// ALC_SOFT_loopback's functions: a device that mixes into the program's own
// memory, as fast as it is asked, instead of playing.
struct LoopbackFunctions {
  LPALCLOOPBACKOPENDEVICESOFT open_device = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT is_render_format_supported = nullptr;
  LPALCRENDERSAMPLESSOFT render_samples = nullptr;
};

// The loaded OpenAL library. It stays loaded until its last copy goes: each
// device of a render that mixes on several threads has one.
class OpenAl {
 public:
  // Loads the first library under OpenAL's usual file names that the system's
  // loader finds, looks up the whole core API and checks for the two extensions
  // of the listing and of making a context current. Fails with
  // LoadFailure when no name loads (the error of the last attempt) or when an
  // entry point is missing (the library is unloaded again).
  [[nodiscard]] static std::expected<OpenAl, AudioError> load();

  [[nodiscard]] const OpenAlFunctions& api() const { return functions_; }

  // The value of ALC_ALL_DEVICES_SPECIFIER, when ALC_ENUMERATE_ALL_EXT is offered.
  [[nodiscard]] std::optional<ALCenum> all_devices_specifier() const { return all_devices_specifier_; }

  // Checks for ALC_SOFT_loopback, without a device: its functions, where the
  // library offers all of them.
  [[nodiscard]] std::optional<LoopbackFunctions> check_loopback() const;

  // Checks for ALC_EXT_disconnect and ALC_SOFT_device_clock on the open
  // device, and with the clock asks the device's rate and refresh.
  [[nodiscard]] DeviceExtensions check_device_extensions(ALCdevice* device) const;

  // Checks for ALC_SOFT_HRTF on the open device, before a context is made on
  // it: the value of ALC_HRTF_STATUS_SOFT, where the device offers it.
  [[nodiscard]] std::optional<ALCenum> check_hrtf(ALCdevice* device) const;

  // Whether each thread has a current context of its own
  // (ALC_EXT_thread_local_context), so that threads can drive a device each.
  [[nodiscard]] bool has_thread_contexts() const { return set_thread_context_ != nullptr; }

  // Makes `context`, or no context for null, current: through alcSetThreadContext
  // when ALC_EXT_thread_local_context is offered, otherwise alcMakeContextCurrent.
  void make_current(ALCcontext* context) const;

  // The pending AL error of the current context, or of the device, as an
  // AudioError; success when there is none.
  [[nodiscard]] std::expected<void, AudioError> test_al_error() const;
  [[nodiscard]] std::expected<void, AudioError> test_alc_error(ALCdevice* device) const;

 private:
  OpenAl(DynamicLibrary library, const OpenAlFunctions& functions);

  std::shared_ptr<const DynamicLibrary> library_;
  OpenAlFunctions functions_;
  std::optional<ALCenum> all_devices_specifier_;
  PFNALCSETTHREADCONTEXTPROC set_thread_context_ = nullptr;
};

}  // namespace hanoi
