// Preloaded into the program under test (LD_PRELOAD), this library puts its
// own dlopen, dlclose and timerfd_settime in front of the C library's, and
// appends a line for each call to the file named by FAKE_OPENAL_LOG, the fake
// OpenAL library's log. So the log shows which file names the program tried,
// in which order, that it unloads the library itself rather than leaving that
// to the end of the process, and how long each of its sleeps is:
//
//   dlopen("libopenal.so", RTLD_NOW|RTLD_LOCAL) = handle
//   sleep(125 ms)
//   dlclose("libopenal.so")
//
// The program sleeps by arming a timer and polling for it and for a stop
// request. The tracer takes the sleeps over: unless FAKE_OPENAL_SLEEPS is
// "real", the timer goes off at once, so that a run against the fake takes
// no time; a stop request that has come still ends the sleep as it would end
// the real one. A timer disarmed is passed on and not logged.
//
// It counts the milliseconds of the sleeps it was asked for, whether they took
// them or not, for the fake's device clock: fake_openal_slept_milliseconds,
// looked up by the fake where the tracer is loaded, gives them. Where the
// sleeps end at once, the monotonic clock of the program's main thread, which
// times the run, shows those milliseconds and nothing else, as the device
// clock does: the work between two readings takes no time either, however
// slowly the program runs (loaded, or under an emulator), and the sleeps come
// out as long as the run's clock asks.
//
// dlclose is written before it is passed on, so the fake library's own last
// line, written while it unloads, follows it.
//
// alsa-lib, which the program loads beside OpenAL only to hold its error
// messages back, is no part of what the fake stands in for: its dlopen and
// dlclose are passed on unlogged, so that the log is the same on a machine
// with alsa-lib and one without (the library chatter tests show its use).

#include <dlfcn.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

// The handles that dlopen gave, with the names they were opened by. Plain
// arrays: a dlclose can come while the process ends, after the destructors
// of anything else in here have run.
struct Opened {
  void* handle;
  std::array<char, 256> name;
  bool logged;
};
std::array<Opened, 64> opened{};
std::mutex opened_lock;

void write_line(const std::string& line) {
  const char* path = std::getenv("FAKE_OPENAL_LOG");
  if (path == nullptr) {
    return;
  }
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

std::string mode_text(int mode) {
  std::string text = (mode & RTLD_NOW) != 0 ? "RTLD_NOW" : "RTLD_LAZY";
  text += (mode & RTLD_GLOBAL) != 0 ? "|RTLD_GLOBAL" : "|RTLD_LOCAL";
  const int others = mode & ~(RTLD_NOW | RTLD_LAZY | RTLD_GLOBAL);
  if (others != 0) {
    std::array<char, 16> bits{};
    std::snprintf(bits.data(), bits.size(), "|0x%X", static_cast<unsigned>(others));
    text += bits.data();
  }
  return text;
}

void remember(void* handle, const char* name, bool logged) {
  const std::lock_guard<std::mutex> hold(opened_lock);
  for (Opened& entry : opened) {
    if (entry.handle == nullptr) {
      entry.handle = handle;
      std::snprintf(entry.name.data(), entry.name.size(), "%s", name);
      entry.logged = logged;
      return;
    }
  }
}

// The name that `handle` was opened by, and forgets it; none for a handle
// whose dlopen was not logged.
std::optional<std::string> forget(void* handle) {
  const std::lock_guard<std::mutex> hold(opened_lock);
  for (Opened& entry : opened) {
    if (entry.handle == handle && handle != nullptr) {
      entry.handle = nullptr;
      if (!entry.logged) {
        return std::nullopt;
      }
      return std::string("\"") + entry.name.data() + "\"";
    }
  }
  return "unknown";
}

bool is_alsa_lib(const char* file) { return file != nullptr && std::strcmp(file, "libasound.so.2") == 0; }

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::atomic<long long> slept_milliseconds{0};

bool sleeps_are_real() {
  const char* setting = std::getenv("FAKE_OPENAL_SLEEPS");
  return setting != nullptr && std::strcmp(setting, "real") == 0;
}

// A time-out as whole milliseconds, the unit the program sleeps in.
long long milliseconds_of(const timespec& timeout) {
  return static_cast<long long>(timeout.tv_sec) * 1'000 + (timeout.tv_nsec + 500'000) / 1'000'000;
}

}  // namespace

extern "C" {

void* dlopen(const char* file, int mode) noexcept {
  static const auto next = next_definition<void* (*)(const char*, int)>("dlopen");
  void* handle = next(file, mode);
  const bool logged = !is_alsa_lib(file);
  const std::string name = file == nullptr ? "null" : std::string("\"") + file + "\"";
  if (logged) {
    write_line("dlopen(" + name + ", " + mode_text(mode) + ") = " + (handle != nullptr ? "handle" : "null"));
  }
  if (handle != nullptr && file != nullptr) {
    remember(handle, file, logged);
  }
  return handle;
}

int dlclose(void* handle) noexcept {
  static const auto next = next_definition<int (*)(void*)>("dlclose");
  if (const auto name = forget(handle)) {
    write_line("dlclose(" + *name + ")");
  }
  return next(handle);
}

int timerfd_settime(int fd, int flags, const itimerspec* value, itimerspec* old) noexcept {
  static const auto next =
      next_definition<int (*)(int, int, const itimerspec*, itimerspec*)>("timerfd_settime");
  if (value == nullptr || (value->it_value.tv_sec == 0 && value->it_value.tv_nsec == 0)) {
    return next(fd, flags, value, old);
  }
  const long long milliseconds = milliseconds_of(value->it_value);
  slept_milliseconds += milliseconds;
  write_line("sleep(" + std::to_string(milliseconds) + " ms)");
  if (sleeps_are_real()) {
    return next(fd, flags, value, old);
  }
  itimerspec at_once = *value;
  at_once.it_value = {0, 1};
  return next(fd, flags, &at_once, old);
}

__attribute__((visibility("default"))) long long fake_openal_slept_milliseconds() { return slept_milliseconds; }

int clock_gettime(clockid_t clock, timespec* time) noexcept {
  static const auto next = next_definition<int (*)(clockid_t, timespec*)>("clock_gettime");
  if (clock != CLOCK_MONOTONIC || sleeps_are_real() || gettid() != getpid()) {
    return next(clock, time);
  }
  static const timespec start = [] {
    timespec first{};
    next(CLOCK_MONOTONIC, &first);
    return first;
  }();
  const long long slept = slept_milliseconds;
  const long long nanoseconds = start.tv_nsec + (slept % 1'000) * 1'000'000;
  time->tv_sec = start.tv_sec + static_cast<time_t>(slept / 1'000 + nanoseconds / 1'000'000'000);
  time->tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
  return 0;
}

}  // extern "C"
