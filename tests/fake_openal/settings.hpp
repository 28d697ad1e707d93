// What a test asks of the fake OpenAL library, read from the environment once
// when the library is loaded. Every variable is optional:
//
//   FAKE_OPENAL_LOG         file that every call is appended to, one line each
//   FAKE_OPENAL_DEVICES     the bytes of the device list that alcGetString(NULL,
//                           ALC_DEVICE_SPECIFIER or ALC_ALL_DEVICES_SPECIFIER)
//                           returns, closing NULs included, with the escapes \0,
//                           \xHH and \\; "null" for a null list.
//                           Default: Fake Device\0\0
//                           alcOpenDevice opens a device for NULL and for each
//                           name of this list, byte for byte, as OpenAL Soft
//                           does, and returns NULL for any other name
//   FAKE_OPENAL_DEFAULT_DEVICE  the name, with the same escapes, that
//                           alcGetString(NULL, ALC_DEFAULT_DEVICE_SPECIFIER or
//                           ALC_DEFAULT_ALL_DEVICES_SPECIFIER) returns.
//                           Default: Fake Device
//   FAKE_OPENAL_EXTENSIONS  the ALC extensions offered, with and without a
//                           device, separated by commas. Default:
//                           ALC_ENUMERATE_ALL_EXT,ALC_ENUMERATION_EXT,
//                           ALC_EXT_thread_local_context,ALC_EXT_disconnect,
//                           ALC_SOFT_device_clock,ALC_SOFT_HRTF,ALC_SOFT_loopback
//   FAKE_OPENAL_UNRESOLVED  enum and function names that alcGetEnumValue and
//                           alcGetProcAddress resolve to zero
//   FAKE_OPENAL_VERSION     the ALC version of the device, MAJOR.MINOR (1.1)
//   FAKE_OPENAL_NULL_RESULT alcOpenDevice, alcLoopbackOpenDeviceSOFT,
//                           alcCreateContext: these return null
//   FAKE_OPENAL_AL_ERROR    FUNCTION:N:CODE,... the N-th call of FUNCTION fails
//                           as OpenAL's calls fail: it has no effect and raises
//                           the AL error CODE
//   FAKE_OPENAL_ALC_ERROR   FUNCTION:N:CODE,... after the N-th call of FUNCTION
//                           the ALC error CODE is pending on the device that the
//                           call names (the null device when it names none); the
//                           call's result is left as it is
//   FAKE_OPENAL_SAMPLES     folder that every upload of alBufferData is written
//                           to, as the file bufferN.raw for buffer N
//   FAKE_OPENAL_DISCONNECT  N: the device is lost while the N-th source plays,
//                           and reads ALC_CONNECTED 0 from then on
//   FAKE_OPENAL_LATENCY     what ALC_DEVICE_LATENCY_SOFT reads, in nanoseconds
//                           (25000000)
//   FAKE_OPENAL_FREQUENCY   the device's rate, ALC_FREQUENCY (44100)
//   FAKE_OPENAL_UPDATE      the frames of each of its mixes (1024); ALC_REFRESH
//                           reads the rate over them, rounded down, as OpenAL
//                           Soft's does
//   FAKE_OPENAL_CLOCK_START MIXES:MS the device starts as a sound server's
//                           stream does, not yet playing: it fills its buffer
//                           with MIXES mixes at once (the first of them by the
//                           first reading of its clock, all of them by the
//                           second), and its clock stands still there until the
//                           program's time reaches MS; from then on it plays
//                           in that time, MIXES mixes ahead
//   FAKE_OPENAL_CLOCK_JUMP  N:MS,... from the N-th reading of the device clock
//                           on, the device is MS milliseconds further on (or
//                           back, for a negative MS) than the program's time
//                           alone would have it, as after a stall
//   FAKE_OPENAL_CLOCK_STOP  MS[:FOR] the device's clock stands still from the
//                           program's time MS on, as on a sound server that
//                           froze: it mixes nothing more, for good or for FOR
//                           milliseconds, after which it goes on from there
//   FAKE_OPENAL_SLOW        FUNCTION:MS,... every call of FUNCTION takes MS
//                           milliseconds of real time before it returns
//   FAKE_OPENAL_HRTF_STATUS what ALC_HRTF_STATUS_SOFT reads, such as 5 for
//                           ALC_HRTF_UNSUPPORTED_FORMAT_SOFT. Default: 1
//                           (enabled) where the device's last context asked
//                           for HRTF (ALC_HRTF_SOFT true), 0 otherwise
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device_clock.hpp"

namespace fake_openal {

// The `call`-th call of `function`, counting from 1, raises `code`.
struct Fault {
  std::string function;
  unsigned call;
  int code;
};

// From the `reading`-th reading of the device clock on, the device is
// `milliseconds` further on.
struct ClockJump {
  unsigned reading;
  long long milliseconds;
};

// A device that is not yet playing when it opens: `mixes` mixed at once, and
// then still until the program's time reaches `still_ms`.
struct ClockStart {
  long long mixes;
  long long still_ms;
};

// A device whose clock stands still from the program's time `at_ms` for
// `held_ms`, and then goes on from there.
struct ClockStop {
  long long at_ms;
  long long held_ms;
};

// Every call of `function` takes `milliseconds`.
struct Delay {
  std::string function;
  unsigned milliseconds;
};

struct Settings {
  std::string log_path;
  std::optional<std::string> device_list;  // none: alcGetString gives null
  std::string default_device;
  std::vector<std::string> extensions;
  std::vector<std::string> unresolved;
  int major_version = 1;
  int minor_version = 1;
  std::vector<std::string> null_results;
  std::vector<Fault> al_faults;
  std::vector<Fault> alc_faults;
  std::string samples_folder;  // empty: uploads are not kept
  unsigned disconnect_at_play = 0;  // 0: never
  long long latency_ns = DEFAULT_LATENCY_NS;
  int frequency = DEFAULT_FREQUENCY;
  int update = DEFAULT_UPDATE;
  std::optional<ClockStart> clock_start;  // none: it plays from the first reading
  std::vector<ClockJump> clock_jumps;
  std::optional<ClockStop> clock_stop;  // none: it never stops
  std::vector<Delay> delays;
  std::optional<int> hrtf_status;  // none: as the attributes asked
};

// The settings in the environment. A malformed one ends the process with a
// message on standard error: a test that asked for it would otherwise pass
// without the fault it meant to make.
Settings read_settings();

}  // namespace fake_openal
