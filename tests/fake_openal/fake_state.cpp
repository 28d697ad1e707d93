/*
 * Holds the state that the fake's entry points share and writes one log line for each call. An
 * entry point makes a Call, whose constructor counts it and sleeps through any set delay; it then
 * asks proceeds, raises errors through the one global Fake, and leaves the line to the Call's
 * destructor. Handles are the addresses of Device and Context objects, which stay in their lists
 * after closing, so a stale handle can still be named. A thread's own context goes before the
 * process's. The device clock is worked out from the program's time, bent by the settings.
 */
#include "fake_state.hpp"

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "device_clock.hpp"

namespace fake_openal {

namespace {

// The context that this thread made its own, ahead of the process's.
thread_local Context* thread_context = nullptr;

// The milliseconds that the program has slept, where the tracer is preloaded
// to count them, or the milliseconds since `loaded`.
long long program_milliseconds(std::chrono::steady_clock::time_point loaded) {
#ifndef _WIN32
  using Slept = long long (*)();
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): what a loader gives is an untyped address
  static const auto slept = reinterpret_cast<Slept>(dlsym(RTLD_DEFAULT, "fake_openal_slept_milliseconds"));
  // The symbol is looked up once and is null when nothing loaded exports it; the steady clock then
  // serves.
  if (slept != nullptr) {
    return slept();
  }
#endif
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loaded).count();
}

}  // namespace

Fake the_fake;

std::string boolean(int value) { return value != 0 ? "1" : "0"; }
std::string as_decimal(long long value) { return decimal(value); }
std::string as_real(double value) { return real(value); }

// The log's path comes from settings_, so settings_ has to be declared before log_: members are
// initialised in the order of their declaration.
Fake::Fake() : settings_(read_settings()), log_(settings_.log_path) {
  // Two more NULs than asked for, so that a list without its closing pair
  // still ends.
  device_list_ = settings_.device_list.value_or("") + std::string(2, '\0');
  for (const std::string& extension : settings_.extensions) {
    extensions_ += (extensions_.empty() ? "" : " ") + extension;
  }
}

Fake::~Fake() {
  // Closed devices and dead contexts are still in the lists, so the flags are counted, not the
  // elements.
  const auto open = std::count_if(devices_.begin(), devices_.end(), [](const auto& d) { return d->open; });
  const auto live = std::count_if(contexts_.begin(), contexts_.end(), [](const auto& c) { return c->live; });
  log_.write("unloaded: sources=" + decimal(static_cast<long long>(sources_.size())) +
             " buffers=" + decimal(static_cast<long long>(buffers_.size())) + " contexts=" + decimal(live) +
             " devices=" + decimal(open));
}

// Compares addresses and never follows the handle, so a stray pointer gives "invalid". A closed
// device keeps its name.
std::string Fake::name_of(ALCdevice* device) const {
  if (device == nullptr) return "null";
  for (const auto& made : devices_) {
    if (reinterpret_cast<ALCdevice*>(made.get()) == device) return "device" + decimal(made->number);
  }
  return "invalid";
}

std::string Fake::name_of(ALCcontext* context) const {
  if (context == nullptr) return "null";
  for (const auto& made : contexts_) {
    if (reinterpret_cast<ALCcontext*>(made.get()) == context) return "context" + decimal(made->number);
  }
  return "invalid";
}

Device* Fake::open_device(ALCdevice* handle) const {
  for (const auto& made : devices_) {
    if (reinterpret_cast<ALCdevice*>(made.get()) == handle && made->open) return made.get();
  }
  return nullptr;
}

Context* Fake::live_context(ALCcontext* handle) const {
  for (const auto& made : contexts_) {
    if (reinterpret_cast<ALCcontext*>(made.get()) == handle && made->live) return made.get();
  }
  return nullptr;
}

bool Fake::lists(const char* name) const {
  if (!settings_.device_list) return false;
  // Each name ends in a NUL, so a step is its length plus 1, and an empty name ends the list.
  for (const char* listed = device_list_.c_str(); *listed != '\0'; listed += std::strlen(listed) + 1) {
    if (std::strcmp(listed, name) == 0) return true;
  }
  return false;
}

Context* Fake::current() const { return thread_context != nullptr ? thread_context : process_context_; }

ALCdevice* Fake::make_device() {
  // Nothing is removed from the list, so size plus 1 is a fresh number, from 1 up. The handle
  // stays valid as the list grows because the list holds pointers.
  devices_.push_back(std::make_unique<Device>(Device{static_cast<unsigned>(devices_.size() + 1)}));
  return reinterpret_cast<ALCdevice*>(devices_.back().get());
}

ALCcontext* Fake::make_context(Device* device) {
  contexts_.push_back(std::make_unique<Context>(Context{static_cast<unsigned>(contexts_.size() + 1), device}));
  return reinterpret_cast<ALCcontext*>(contexts_.back().get());
}

void Fake::make_process_current(Context* context) {
  process_context_ = context;
  // Only the calling thread's own choice is dropped; other threads keep theirs.
  thread_context = nullptr;
}

void Fake::make_thread_current(Context* context) { thread_context = context; }

void Fake::forget_context(Context* context) {
  context->live = false;
  if (process_context_ == context) process_context_ = nullptr;
  if (thread_context == context) thread_context = nullptr;
}

// The log shows each error, but the context keeps the first until alGetError takes it.
void Fake::raise_al(Call& call, ALenum code) {
  call.raised_al(code);
  Context* context = current();
  if (context != nullptr && context->error == AL_NO_ERROR) {
    context->error = code;
  }
}

// Unlike an AL error, a new ALC error replaces the one before. Without a device it goes to a slot
// of its own.
void Fake::raise_alc(Call& call, Device* device, ALCenum code) {
  call.raised_alc(code);
  (device != nullptr ? device->error : null_device_error_) = code;
}

ALCenum Fake::take_alc_error(Device* device) {
  return std::exchange(device != nullptr ? device->error : null_device_error_, ALC_NO_ERROR);
}

bool Fake::proceeds(Call& call) {
  if (current() == nullptr) {
    call.without_context();
    return false;
  }
  if (const ALenum fault = call.al_fault(); fault != AL_NO_ERROR) {
    raise_al(call, fault);
    return false;
  }
  return true;
}

long long Fake::read_clock() {
  // Counted first, because the jumps below and mixes_at both go by the number of this reading, the
  // first being 1.
  ++clock_readings_;
  long long milliseconds = program_milliseconds(loaded_);
  if (const auto& stop = settings_.clock_stop; stop && milliseconds > stop->at_ms) {
    // With at_ms 1000 and held_ms 200, time 1100 reads 1000 and time 1500 reads 1300: the clock
    // stands still until 1200, then runs 200 behind.
    milliseconds = std::max(stop->at_ms, milliseconds - stop->held_ms);
  }
  for (const ClockJump& jump : settings_.clock_jumps) {
    if (clock_readings_ >= jump.reading) {
      milliseconds += jump.milliseconds;
    }
  }
  return clock_reading(mixes_at(milliseconds), settings_.frequency, settings_.update);
}

long long Fake::mixes_at(long long milliseconds) const {
  const auto played_since = [&](long long start) {
    return mixes_in(milliseconds - start, settings_.frequency, settings_.update);
  };
  if (const auto& start = settings_.clock_start) {
    if (clock_readings_ == 1) {
      return 1;
    }
    // With 3 mixes, still_ms 500 and the default rate and mix, time 400 gives 3; time 600 adds the
    // 4 whole mixes in 100 ms and gives 7.
    return start->mixes + (milliseconds < start->still_ms ? 0 : played_since(start->still_ms));
  }
  return mixes_made_by(milliseconds, settings_.frequency, settings_.update);
}

bool Fake::is_attached(ALuint buffer) const {
  return std::any_of(sources_.begin(), sources_.end(), [&](const auto& s) { return s.second == buffer; });
}

std::recursive_mutex& calls_lock() {
  // Recursive, so a thread that holds the lock can take it again.
  static std::recursive_mutex lock;
  return lock;
}

Call::Call(std::string function) : function_(std::move(function)), number_(the_fake.count_call(function_)) {
  for (const Delay& delay : the_fake.settings().delays) {
    if (delay.function == function_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay.milliseconds));
    }
  }
}

Call::~Call() {
  // ALC faults are raised after the entry point's work, so they replace its own ALC error but do
  // not stop it, as AL faults do in proceeds. This must precede building the line, which shows
  // them.
  for (const Fault& fault : the_fake.settings().alc_faults) {
    if (fault.function == function_ && fault.call == number_) {
      the_fake.raise_alc(*this, device_, fault.code);
    }
  }
  std::string line = function_ + "(" + arguments_ + ")";
  if (!result_.empty()) line += " = " + result_;
  if (al_raised_ != AL_NO_ERROR) line += " ! AL " + code(al_raised_);
  if (alc_raised_ != ALC_NO_ERROR) line += " ! ALC " + code(alc_raised_);
  if (without_context_) line += " (no context)";
  the_fake.log().write(line);
}

void Call::arguments(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts) {
    arguments_ += (arguments_.empty() ? "" : ", ") + text;
  }
}

ALenum Call::al_fault() const {
  for (const Fault& fault : the_fake.settings().al_faults) {
    if (fault.function == function_ && fault.call == number_) {
      return fault.code;
    }
  }
  return AL_NO_ERROR;
}

}  // namespace fake_openal
