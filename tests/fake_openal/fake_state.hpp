// The state of the fake OpenAL library that its ALC half (fake_alc.cpp) and
// its AL half (fake_al.cpp) share: the devices, contexts, sources and buffers
// made, the errors pending, and the call being logged.
//
// Like OpenAL Soft it keeps a context's first AL error until alGetError reads
// it, a device's last ALC error (or the null device's) until alcGetError reads
// it, and a thread's own context (alcSetThreadContext) ahead of the process's
// (alcMakeContextCurrent, which also clears the thread's). An AL call with no
// current context does nothing. Unlike OpenAL Soft, closing a device or
// destroying a context takes nothing else with it: whatever the caller did not
// release stays counted. Sources and buffers share one set of names for all
// contexts and devices, counted from 1 in the order they were made.
//
// The device plays in the program's time: as long as the program has slept,
// where the tracer (trace.cpp) is preloaded and counts its sleeps, so that a
// run whose sleeps end at once reads the same clock each time; otherwise as
// long as the library has been loaded. Like OpenAL Soft's, it mixes ahead in
// whole mixes, and has always mixed the one that the program's time is in;
// or it starts as a sound server's stream, standing still at first
// (FAKE_OPENAL_CLOCK_START).
#pragma once

#if defined(_WIN32)
#define AL_API __declspec(dllexport)
#define ALC_API __declspec(dllexport)
#else
#define AL_API __attribute__((visibility("default")))
#define ALC_API __attribute__((visibility("default")))
#endif
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "call_log.hpp"
#include "settings.hpp"

namespace fake_openal {

struct Device {
  unsigned number;
  bool open = true;
  bool connected = true;
  ALCenum error = ALC_NO_ERROR;
  // The bytes of a frame that alcRenderSamplesSOFT fills, as the attributes
  // of the device's last context give them (stereo 16-bit without any).
  std::size_t frame_bytes = 4;
  // Whether the attributes of its last context asked for HRTF.
  bool hrtf_asked = false;
};

struct Context {
  unsigned number;
  Device* device;
  bool live = true;
  ALenum error = AL_NO_ERROR;
};

class Call;

class Fake {
 public:
  Fake();
  Fake(const Fake&) = delete;
  Fake& operator=(const Fake&) = delete;
  ~Fake();

  const Settings& settings() const { return settings_; }
  CallLog& log() { return log_; }
  // Counts a call of `function` and gives its number, from 1.
  unsigned count_call(const std::string& function) { return ++calls_[function]; }

  std::string name_of(ALCdevice* device) const;
  std::string name_of(ALCcontext* context) const;
  Device* open_device(ALCdevice* handle) const;
  Context* live_context(ALCcontext* handle) const;
  Context* current() const;

  ALCdevice* make_device();
  ALCcontext* make_context(Device* device);
  void make_process_current(Context* context);
  void make_thread_current(Context* context);
  void forget_context(Context* context);

  void raise_al(Call& call, ALenum code);
  void raise_alc(Call& call, Device* device, ALCenum code);
  ALCenum take_alc_error(Device* device);
  // Whether an AL call goes ahead: it needs a current context, and fails when
  // a fault is set for it.
  bool proceeds(Call& call);

  // Names made by alGenSources and alGenBuffers, with the buffer attached to
  // each source (0 for none).
  std::map<ALuint, ALuint>& sources() { return sources_; }
  std::vector<ALuint>& buffers() { return buffers_; }
  ALuint next_source() { return ++sources_made_; }
  ALuint next_buffer() { return ++buffers_made_; }
  bool is_attached(ALuint buffer) const;

  // The device clock, read once more: the frames mixed so far, in nanoseconds
  // rounded down, as OpenAL Soft gives them.
  long long read_clock();
  // The mixes made by the program's time `milliseconds`, at the reading
  // counted last.
  long long mixes_at(long long milliseconds) const;

  const char* device_list() const { return settings_.device_list ? device_list_.c_str() : nullptr; }
  // Whether `name` is one of the names of the device list, byte for byte.
  bool lists(const char* name) const;
  const char* extensions() const { return extensions_.c_str(); }

 private:
  Settings settings_;
  CallLog log_;
  std::string device_list_;
  std::string extensions_;
  std::map<std::string, unsigned> calls_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::vector<std::unique_ptr<Context>> contexts_;
  Context* process_context_ = nullptr;
  ALCenum null_device_error_ = ALC_NO_ERROR;
  std::map<ALuint, ALuint> sources_;
  std::vector<ALuint> buffers_;
  ALuint sources_made_ = 0;
  ALuint buffers_made_ = 0;
  unsigned clock_readings_ = 0;
  std::chrono::steady_clock::time_point loaded_ = std::chrono::steady_clock::now();
};

// Made when the library is loaded, gone when it is unloaded.
extern Fake the_fake;

// The lock that every call holds from its start to its end, so that threads
// that each drive a device of their own, as a render's do, call one at a
// time.
std::recursive_mutex& calls_lock();

// One call to the library: counted when it begins, written to the log when
// it ends, with what it raised. A call that a test has made slow takes its
// time as it begins.
class Call {
 public:
  explicit Call(std::string function);
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  ~Call();

  void arguments(std::initializer_list<std::string> texts);
  template <typename Result>
  Result returns(Result value, const std::string& text) {
    result_ = text;
    return value;
  }
  // The AL error that this call is to fail with, or 0.
  ALenum al_fault() const;
  unsigned number() const { return number_; }
  // The device that the call names, which its ALC errors go to.
  void names(Device* device) { device_ = device; }
  void raised_al(ALenum code) { al_raised_ = code; }
  void raised_alc(ALCenum code) { alc_raised_ = code; }
  void without_context() { without_context_ = true; }

 private:
  std::unique_lock<std::recursive_mutex> held_{calls_lock()};  // first: held while the rest is made
  std::string function_;
  unsigned number_;
  std::string arguments_;
  std::string result_;
  Device* device_ = nullptr;
  ALenum al_raised_ = AL_NO_ERROR;
  ALCenum alc_raised_ = ALC_NO_ERROR;
  bool without_context_ = false;
};

// An entry point that the program never calls: it logs the call, so that a
// test sees it, does nothing else and gives `result`.
template <typename Result = int>
Result only_logged(const char* function, std::initializer_list<std::string> arguments, Result result = {}) {
  Call call(function);
  call.arguments(arguments);
  return result;
}

std::string boolean(int value);
std::string as_decimal(long long value);
std::string as_real(double value);

}  // namespace fake_openal
