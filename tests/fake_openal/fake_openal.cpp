// A fake OpenAL library for the tests of the program's audio layer. It exports
// the 93 entry points of the OpenAL 1.1 core API and alcSetThreadContext,
// writes every call with its arguments and result to a log (call_log.hpp), and
// offers, answers and fails as a test asks (settings.hpp). When it is unloaded
// it writes what was made and never released:
//
//   unloaded: sources=0 buffers=0 contexts=0 devices=0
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
// Built with FAKE_OPENAL_LACKS_alGetBufferiv it lacks the last core entry point.

#if defined(_WIN32)
#define AL_API __declspec(dllexport)
// These macros come before the AL headers are included, because the headers keep an AL_API or
// ALC_API that is already defined. Defined later, they would not mark the functions below for
// export.
#define ALC_API __declspec(dllexport)
#else
#define AL_API __attribute__((visibility("default")))
#define ALC_API __attribute__((visibility("default")))
#endif
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "call_log.hpp"
#include "settings.hpp"

namespace fake_openal {

namespace {

constexpr const char* DEVICE_NAME = "Fake Device";
// One NUL is written out and the literal ends with another, so a caller that walks the list name
// by name meets the closing pair at once.
constexpr const char* NO_CAPTURE_DEVICES = "\0";

// An ALCdevice* handed to the caller is the address of one of these. A record stays in devices_
// after the device is closed, so its address is not reused while the library is loaded and a stale
// handle can still be recognised and named in the log.
struct Device {
  // The place in devices_ counted from 1, used for the name in the log: the second device opened
  // is device2.
  unsigned number;
  // Cleared by alcCloseDevice. From then on open_device no longer finds the record, but name_of
  // still does.
  bool open = true;
  // Overwritten by each raise_alc for this device and put back to ALC_NO_ERROR by take_alc_error.
  ALCenum error = ALC_NO_ERROR;
};

// An ALCcontext* handed to the caller is the address of one of these. As with Device, the record
// outlives alcDestroyContext, which only clears `live`.
struct Context {
  unsigned number;
  // Not owned. The pointer stays valid after the device is closed, because device records are not
  // erased, so code that uses it has to look at `open` as well.
  Device* device;
  bool live = true;
  // Set by raise_al only while it is AL_NO_ERROR, so later errors do not replace the one that
  // waits for alGetError.
  ALenum error = AL_NO_ERROR;
};

// The context that this thread made its own, ahead of the process's.
thread_local Context* thread_context = nullptr;

std::string boolean(int value) { return value != 0 ? "1" : "0"; }
std::string as_decimal(long long value) { return decimal(value); }
std::string as_real(double value) { return real(value); }

// The form of std::equal that takes both ends also compares lengths, so "ALC_EXT" does not match a
// longer name that starts with it. The casts to unsigned char are needed because std::tolower is
// undefined for negative char values. `b` must not be null.
bool same_text_ignoring_case(const std::string& a, const char* b) {
  return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Compares by content and with case. `name` must not be null, since it is compared with
// std::string.
bool contains(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Declared ahead because the methods of Fake take a Call, while the inline methods of Call use
// the_fake and so need Fake complete.
class Call;

// Holds the state that the entry points share: settings, log, call counts, devices, contexts,
// sources and buffers. An entry point makes a Call, asks Fake to look up handles and raise errors,
// changes the state if the checks pass, and leaves the log line to the Call's destructor.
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

  // Both forms compare addresses and do not follow the handle, so a handle that this library did
  // not make is harmless here and gives "invalid".
  std::string name_of(ALCdevice* device) const;
  std::string name_of(ALCcontext* context) const;
  // Null for a null, unknown or closed handle alike. A caller that must tell these apart looks at
  // the handle itself, as named_device does.
  Device* open_device(ALCdevice* handle) const;
  Context* live_context(ALCcontext* handle) const;
  // The order gives a thread's own context its precedence. Null means that neither is set, and
  // then AL calls do nothing.
  Context* current() const { return thread_context != nullptr ? thread_context : process_context_; }

  ALCdevice* make_device();
  ALCcontext* make_context(Device* device);
  void make_process_current(Context* context);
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
  // Buffer names in the order they were made. alGenBuffers lets generate append to this list
  // directly.
  std::vector<ALuint>& buffers() { return buffers_; }
  ALuint next_source() { return ++sources_made_; }
  ALuint next_buffer() { return ++buffers_made_; }
  bool is_attached(ALuint buffer) const;

  // Null when the setting is absent, which differs from a list that is present but has no names:
  // that one gives a pointer to its NULs.
  const char* device_list() const { return settings_.device_list ? device_list_.c_str() : nullptr; }
  const char* extensions() const { return extensions_.c_str(); }

 private:
  // Must stay declared ahead of log_. Members are initialised in the order of declaration, and
  // log_ is built from settings_.log_path.
  Settings settings_;
  CallLog log_;
  // Kept as a member, like extensions_, so that the pointer alcGetString returns stays valid until
  // the library is unloaded.
  std::string device_list_;
  std::string extensions_;
  // Keyed by function name, so counts are separate: the second alGenSources is number 2 however
  // many other calls came between. Faults are matched against these numbers.
  std::map<std::string, unsigned> calls_;
  // Held through unique_ptr so that a record keeps its address when the vector grows. The
  // addresses are the handles that callers hold.
  std::vector<std::unique_ptr<Device>> devices_;
  std::vector<std::unique_ptr<Context>> contexts_;
  // Shared by all threads and used by those that have no context of their own. forget_context
  // clears it when that context is destroyed.
  Context* process_context_ = nullptr;
  // Takes the ALC errors that belong to no open device, such as those for an unknown handle, and
  // is read with alcGetError(nullptr).
  ALCenum null_device_error_ = ALC_NO_ERROR;
  // Maps a source's name to the name of its attached buffer. Being in the map is what makes a
  // source exist.
  std::map<ALuint, ALuint> sources_;
  std::vector<ALuint> buffers_;
  // The counters only go up, apart from the size of what is alive, so a deleted name is not handed
  // out again.
  ALuint sources_made_ = 0;
  ALuint buffers_made_ = 0;
};

// Made when the library is loaded, gone when it is unloaded.
Fake the_fake;

// One call to the library: counted when it begins, written to the log when
// it ends, with what it raised.
class Call {
 public:
  // number_ is initialised from function_, not from the moved parameter, and relies on function_
  // being declared first. The call is counted here, before its checks, so calls that fail use up a
  // number too.
  explicit Call(std::string function)
      : function_(std::move(function)), number_(the_fake.count_call(function_)) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  // Runs after the entry point has done its work and fixed its return value. An ALC fault
  // therefore adds an error to a call that otherwise behaves as usual, whereas an AL fault,
  // checked in proceeds, stops the call.
  ~Call() {
    for (const Fault& fault : the_fake.settings().alc_faults) {
      if (fault.function == function_ && fault.call == number_) {
        // Raised last, so it replaces an ALC error that the call raised itself. With a fault set
        // for call 2 of alcOpenDevice, the second call still returns its device and the error
        // waits on the null device, as that function names no device.
        the_fake.raise_alc(*this, device_, fault.code);
      }
    }
    // Builds lines such as "alcMakeContextCurrent(context1) = 1". The parts that follow are left
    // out when there is no result, no error or a current context.
    std::string line = function_ + "(" + arguments_ + ")";
    if (!result_.empty()) line += " = " + result_;
    if (al_raised_ != AL_NO_ERROR) line += " ! AL " + code(al_raised_);
    if (alc_raised_ != ALC_NO_ERROR) line += " ! ALC " + code(alc_raised_);
    if (without_context_) line += " (no context)";
    the_fake.log().write(line);
  }

  // May be called more than once; later texts go after the earlier ones. get_property relies on
  // this to log the inputs first and the outputs after them.
  void arguments(std::initializer_list<std::string> texts) {
    for (const std::string& text : texts) {
      arguments_ += (arguments_.empty() ? "" : ", ") + text;
    }
  }
  // Passes the value through, so that an entry point can end with "return call.returns(...)". The
  // text is stored before the destructor runs and so reaches the log line.
  template <typename Result>
  Result returns(Result value, const std::string& text) {
    result_ = text;
    return value;
  }
  // The AL error that this call is to fail with, or 0.
  ALenum al_fault() const {
    // Function and number must both match, so a fault for call 2 leaves calls 1 and 3 alone. The
    // first match in the settings wins.
    for (const Fault& fault : the_fake.settings().al_faults) {
      if (fault.function == function_ && fault.call == number_) {
        return fault.code;
      }
    }
    return AL_NO_ERROR;
  }
  // The device that the call names, which its ALC errors go to.
  void names(Device* device) { device_ = device; }
  // Only for the log line. If one call raises twice, the later code is shown here, although the
  // context keeps its first.
  void raised_al(ALenum code) { al_raised_ = code; }
  void raised_alc(ALCenum code) { alc_raised_ = code; }
  void without_context() { without_context_ = true; }

 private:
  std::string function_;
  unsigned number_;
  std::string arguments_;
  std::string result_;
  // Null until the call names an open device; null also stands for the null device, where
  // raise_alc then puts the error.
  Device* device_ = nullptr;
  ALenum al_raised_ = AL_NO_ERROR;
  ALCenum alc_raised_ = ALC_NO_ERROR;
  bool without_context_ = false;
};

Fake::Fake() : settings_(read_settings()), log_(settings_.log_path) {
  // Two more NULs than asked for, so that a list without its closing pair
  // still ends.
  device_list_ = settings_.device_list.value_or("") + std::string(2, '\0');
  for (const std::string& extension : settings_.extensions) {
    // Joins the names with single spaces, with none at the start or end, which is the form
    // ALC_EXTENSIONS is returned in.
    extensions_ += (extensions_.empty() ? "" : " ") + extension;
  }
}

// The body runs before the members are destroyed, so log_ can still take this last line.
Fake::~Fake() {
  // Closed devices and destroyed contexts are still in the vectors, so their flags have to be
  // counted rather than the sizes. Sources and buffers are erased when deleted, so there the sizes
  // are enough.
  const auto open = std::count_if(devices_.begin(), devices_.end(), [](const auto& d) { return d->open; });
  const auto live = std::count_if(contexts_.begin(), contexts_.end(), [](const auto& c) { return c->live; });
  log_.write("unloaded: sources=" + decimal(static_cast<long long>(sources_.size())) +
             " buffers=" + decimal(static_cast<long long>(buffers_.size())) + " contexts=" + decimal(live) +
             " devices=" + decimal(open));
}

std::string Fake::name_of(ALCdevice* device) const {
  if (device == nullptr) return "null";
  for (const auto& made : devices_) {
    // Looks at closed devices too, so a call with a stale handle is logged as "device1" and not as
    // "invalid". This makes a use after closing easy to see in the log.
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
    // A null handle matches nothing, since a record's address is not null, and so needs no check
    // of its own.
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

ALCdevice* Fake::make_device() {
  // The size before the insertion plus one is a fresh number, because records are not erased. The
  // other fields take their defaults: open, and with no error.
  devices_.push_back(std::make_unique<Device>(Device{static_cast<unsigned>(devices_.size() + 1)}));
  return reinterpret_cast<ALCdevice*>(devices_.back().get());
}

ALCcontext* Fake::make_context(Device* device) {
  // Keeps only a pointer to the device. The caller must pass an open device, as named_context and
  // alcGetContextsDevice follow this pointer without a null check.
  contexts_.push_back(std::make_unique<Context>(Context{static_cast<unsigned>(contexts_.size() + 1), device}));
  return reinterpret_cast<ALCcontext*>(contexts_.back().get());
}

// Sets both, since a thread's own context would otherwise go on hiding the new process context.
// Only the calling thread's is cleared; other threads keep theirs. A null context releases both.
void Fake::make_process_current(Context* context) {
  process_context_ = context;
  thread_context = nullptr;
}

// Clears the pointers that current() reads in this thread, so that AL calls here no longer reach
// the destroyed context. If only the thread's own context was destroyed, the process's becomes
// current again.
void Fake::forget_context(Context* context) {
  context->live = false;
  if (process_context_ == context) process_context_ = nullptr;
  if (thread_context == context) thread_context = nullptr;
}

void Fake::raise_al(Call& call, ALenum code) {
  // Logged whether or not the context keeps it. After AL_INVALID_NAME and then AL_INVALID_VALUE,
  // the log shows both on their own calls, while alGetError gives AL_INVALID_NAME.
  call.raised_al(code);
  Context* context = current();
  if (context != nullptr && context->error == AL_NO_ERROR) {
    context->error = code;
  }
}

void Fake::raise_alc(Call& call, Device* device, ALCenum code) {
  // Unlike raise_al this overwrites what was there: the device remembers the latest error. A null
  // `device` selects the null device's error.
  call.raised_alc(code);
  (device != nullptr ? device->error : null_device_error_) = code;
}

ALCenum Fake::take_alc_error(Device* device) {
  // Reads and clears in one step, so a second alcGetError with nothing in between gives
  // ALC_NO_ERROR.
  return std::exchange(device != nullptr ? device->error : null_device_error_, ALC_NO_ERROR);
}

// AL entry points call this before they change state or write outputs, and do nothing more when it
// gives false. alGetError is the exception and reads the context itself.
bool Fake::proceeds(Call& call) {
  if (current() == nullptr) {
    // Without a context there is nowhere to keep an error, so the call is only marked in the log.
    // A fault set for this call is not looked up either, although the call has been counted.
    call.without_context();
    return false;
  }
  if (const ALenum fault = call.al_fault(); fault != AL_NO_ERROR) {
    raise_al(call, fault);
    return false;
  }
  return true;
}

// Callers must not pass 0: a source without a buffer is stored with 0, so 0 would count as
// attached as soon as one such source exists.
bool Fake::is_attached(ALuint buffer) const {
  return std::any_of(sources_.begin(), sources_.end(), [&](const auto& s) { return s.second == buffer; });
}

// The device that an ALC call names: the open device, or none for null. An
// unknown handle raises ALC_INVALID_DEVICE and gives false.
bool named_device(Call& call, ALCdevice* handle, Device*& device) {
  // A null handle and an unknown one both leave `device` null. Only the return value tells them
  // apart: true for null, false for unknown or closed.
  device = the_fake.open_device(handle);
  // Done before the check, so that a fault set for this call goes to the right device, or to the
  // null device when the handle gives none.
  call.names(device);
  if (handle != nullptr && device == nullptr) {
    the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
    return false;
  }
  return true;
}

// Gives null for a null handle without an error and for an unknown or destroyed one with
// ALC_INVALID_CONTEXT. Whether null is allowed is left to the caller: alcMakeContextCurrent
// accepts it, alcDestroyContext raises the error itself.
Context* named_context(Call& call, ALCcontext* handle) {
  Context* context = the_fake.live_context(handle);
  if (context != nullptr) {
    // A context can outlive its device here. Once the device is closed, errors of the call go to
    // the null device, where the caller can still read them.
    call.names(context->device->open ? context->device : nullptr);
  } else if (handle != nullptr) {
    the_fake.raise_alc(call, nullptr, ALC_INVALID_CONTEXT);
  }
  return context;
}

// Writes `count` zeros where a getter's values go, and says how many it wrote.
template <typename Value>
std::size_t write_zeros(Call& call, Value* values, std::size_t count) {
  // The count of 0 keeps the caller from reading through the null pointer when it logs the values.
  if (values == nullptr) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
    return 0;
  }
  std::fill(values, values + count, Value{});
  return count;
}

// How many values a vector property of the listener, a source or a buffer
// has: 6 for the orientation, 3 for the other vectors, 1 for the rest.
std::size_t values_of(ALenum property) {
  switch (property) {
    case AL_ORIENTATION: return 6;
    case AL_POSITION:
    case AL_VELOCITY:
    case AL_DIRECTION: return 3;
    // Covers properties that hold one value and those not known here. For the latter, one value is
    // the least that could be read or written through the caller's pointer.
    default: return 1;
  }
}

// Raises the error itself, so that callers need only stop when it gives false. It has the same
// shape as known_buffer, so either can be passed as a Known.
bool known_source(Call& call, ALuint name) {
  if (the_fake.sources().count(name) == 0) {
    the_fake.raise_al(call, AL_INVALID_NAME);
    return false;
  }
  return true;
}

bool known_buffer(Call& call, ALuint name) {
  const auto& buffers = the_fake.buffers();
  if (std::find(buffers.begin(), buffers.end(), name) == buffers.end()) {
    the_fake.raise_al(call, AL_INVALID_NAME);
    return false;
  }
  return true;
}

// A count of 0 passes, even with null names.
bool known_sources(Call& call, ALsizei count, const ALuint* names) {
  if (count < 0 || (count > 0 && names == nullptr)) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
    return false;
  }
  // Stops at the first unknown name, so a call raises AL_INVALID_NAME once. Nothing has been
  // changed by then, which lets alDeleteSources delete all or none.
  return std::all_of(names, names + count, [&](ALuint name) { return known_source(call, name); });
}

// The names that alGenSources or alGenBuffers made, written to `names`.
template <typename Next>
std::size_t generate(Call& call, ALsizei count, ALuint* names, std::vector<ALuint>& made, Next next) {
  // Checked before the arguments, so that without a context, or with a fault set, neither the
  // counters nor the caller's array change.
  if (!the_fake.proceeds(call)) {
    return 0;
  }
  if (count < 0 || (count > 0 && names == nullptr)) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
    return 0;
  }
  // With no source made yet, a count of 3 writes 1, 2 and 3, appends them to `made` and returns 3.
  // A count of 0 writes nothing and is no error.
  for (ALsizei i = 0; i < count; ++i) {
    names[i] = next();
    made.push_back(names[i]);
  }
  return static_cast<std::size_t>(count);
}

// A negative count is raised to 0 first. Converted to std::size_t as it is, it would become a huge
// length and the log would read far past the array.
std::string names_text(const ALuint* names, ALsizei count) {
  return values(names, static_cast<std::size_t>(std::max(count, 0)), as_decimal);
}

// Checks that a call about source or buffer `object` may go on: it exists.
using Known = bool (*)(Call&, ALuint);

// A call that sets what nothing reads back: it checks only what OpenAL would,
// a current context and, for a source or a buffer, that it exists.
void set_property(const char* function, std::initializer_list<std::string> arguments, Known known = nullptr,
                  ALuint object = 0) {
  Call call(function);
  call.arguments(arguments);
  // `known` is null for calls about the context or the listener, which have no object to look up.
  if (the_fake.proceeds(call) && known != nullptr) {
    // The result is not needed: there is nothing left to do, and known has already raised the
    // error for a missing object.
    known(call, object);
  }
}

// A getter, which gives zeros: `outputs` are where its values go, and how
// many values each takes.
template <typename Value, typename Format>
void get_property(const char* function, std::initializer_list<std::string> arguments, Format format,
                  std::initializer_list<std::pair<Value*, std::size_t>> outputs, Known known = nullptr,
                  ALuint object = 0) {
  Call call(function);
  // The order matters: known is skipped when there is no context or a fault is set, so one call
  // does not raise two errors.
  const bool go_ahead = the_fake.proceeds(call) && (known == nullptr || known(call, object));
  call.arguments(arguments);
  for (const auto& [values_out, count] : outputs) {
    // If the call may not go on, the count is 0 and the caller's memory is neither written nor
    // read. Otherwise the zeros are written first and then logged. A null output raises
    // AL_INVALID_VALUE, but the outputs after it are still filled.
    call.arguments({values(values_out, go_ahead ? write_zeros(call, values_out, count) : 0, format)});
  }
}

// alSourcePlayv and its kin, which the fake plays nothing for.
void on_sources(const char* function, ALsizei count, const ALuint* sources) {
  Call call(function);
  // Logged before the checks, so the names appear in the log for calls that fail as well.
  call.arguments({decimal(count), names_text(sources, count)});
  if (the_fake.proceeds(call)) {
    known_sources(call, count, sources);
  }
}

// Null means that the code is not an AL error, which alGetString turns into AL_INVALID_ENUM. It is
// separate from alc_error_text because AL and ALC use the same numbers for different errors:
// AL_INVALID_NAME equals ALC_INVALID_DEVICE.
const char* error_text(int code) {
  switch (code) {
    case AL_NO_ERROR: return "No Error";
    case AL_INVALID_NAME: return "Invalid Name";
    case AL_INVALID_ENUM: return "Invalid Enum";
    case AL_INVALID_VALUE: return "Invalid Value";
    case AL_INVALID_OPERATION: return "Invalid Operation";
    case AL_OUT_OF_MEMORY: return "Out of Memory";
    default: return nullptr;
  }
}

// Writes what alBufferData uploaded into `buffer` to the samples folder.
void keep_upload(ALuint buffer, const void* samples, std::size_t size) {
  const std::string& folder = the_fake.settings().samples_folder;
  // An empty setting turns the saving of uploads off.
  if (folder.empty()) {
    return;
  }
  // Buffer 3 goes to buffer3.raw in the folder. A second upload to the same buffer replaces the
  // file, so it holds the latest one.
  const std::string path = folder + "/buffer" + decimal(buffer) + ".raw";
  // Binary mode keeps Windows from changing bytes that look like line ends. If the file cannot be
  // opened, nothing is saved and no AL error is raised; the folder is not created here.
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(samples, 1, size, file);
    std::fclose(file);
  }
}

// What alcGetIntegerv gives for `parameter`, or nothing for one it does not know.
std::optional<ALCint> integer_of(ALCenum parameter) {
  switch (parameter) {
    case ALC_MAJOR_VERSION: return the_fake.settings().major_version;
    case ALC_MINOR_VERSION: return the_fake.settings().minor_version;
    // The attribute list consists of its closing zero alone, so its size is 1 and the value for
    // ALC_ALL_ATTRIBUTES is that zero. The two answers have to change together.
    case ALC_ATTRIBUTES_SIZE: return 1;
    case ALC_ALL_ATTRIBUTES: return 0;
    default: return std::nullopt;
  }
}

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

// Bytes for one sample in every channel: 16-bit stereo has 2 channels of 2 bytes, so 4. The 0 for
// other formats lets alBufferData refuse them before it divides by this.
int frame_size(ALenum format) {
  switch (format) {
    case AL_FORMAT_MONO8: return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: return 2;
    case AL_FORMAT_STEREO16: return 4;
    default: return 0;
  }
}

}  // namespace

}  // namespace fake_openal

using namespace fake_openal;

extern "C" {

// ALC: contexts.

ALC_API ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice* device, const ALCint* attributes) {
  Call call("alcCreateContext");
  // Attributes are pairs of key and value, closed by a zero key. The loop steps over whole pairs,
  // so a value of 0 does not end the list early.
  std::size_t attribute_count = 0;
  while (attributes != nullptr && attributes[attribute_count] != 0) attribute_count += 2;
  // The one more is the closing zero. For a frequency of 44100 the list is key, 44100, 0: the loop
  // stops at 2 and three values are logged.
  call.arguments({the_fake.name_of(device), values(attributes, attribute_count + 1, as_decimal)});
  Device* named = nullptr;
  ALCcontext* made = nullptr;
  // named_device lets null through without an error, but a context needs a real device, so null is
  // refused here. An unknown handle has already raised its error and falls past both branches.
  if (named_device(call, device, named) && device == nullptr) {
    the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
  } else if (named != nullptr && !contains(the_fake.settings().null_results, "alcCreateContext")) {
    // When a test lists this function under null_results, this is skipped and the caller gets
    // null. No ALC error comes with it unless a fault is set as well.
    made = the_fake.make_context(named);
  }
  return call.returns(made, the_fake.name_of(made));
}

ALC_API ALCboolean ALC_APIENTRY alcMakeContextCurrent(ALCcontext* context) {
  Call call("alcMakeContextCurrent");
  call.arguments({the_fake.name_of(context)});
  Context* named = named_context(call, context);
  // Null is a valid request to have no current context. Only an unknown or destroyed handle fails,
  // and then the current context stays as it was.
  const bool made = named != nullptr || context == nullptr;
  if (made) the_fake.make_process_current(named);
  return call.returns<ALCboolean>(made ? ALC_TRUE : ALC_FALSE, boolean(made));
}

ALC_API ALCboolean ALC_APIENTRY alcSetThreadContext(ALCcontext* context) {
  Call call("alcSetThreadContext");
  call.arguments({the_fake.name_of(context)});
  Context* named = named_context(call, context);
  const bool made = named != nullptr || context == nullptr;
  // Null gives up the thread's own context, so that this thread follows the process's again.
  if (made) thread_context = named;
  return call.returns<ALCboolean>(made ? ALC_TRUE : ALC_FALSE, boolean(made));
}

ALC_API void ALC_APIENTRY alcProcessContext(ALCcontext* context) {
  Call call("alcProcessContext");
  call.arguments({the_fake.name_of(context)});
  // Called only for its check of the handle. Nothing is suspended or processed, and a null context
  // passes without an error.
  named_context(call, context);
}

ALC_API void ALC_APIENTRY alcSuspendContext(ALCcontext* context) {
  Call call("alcSuspendContext");
  call.arguments({the_fake.name_of(context)});
  named_context(call, context);
}

ALC_API void ALC_APIENTRY alcDestroyContext(ALCcontext* context) {
  Call call("alcDestroyContext");
  call.arguments({the_fake.name_of(context)});
  if (Context* named = named_context(call, context)) {
    // The context's device, sources and buffers are left as they are; the caller has to release
    // them separately.
    the_fake.forget_context(named);
  } else if (context == nullptr) {
    // Needed here because named_context takes null as no error, while destroying nothing counts as
    // a mistake of the caller.
    the_fake.raise_alc(call, nullptr, ALC_INVALID_CONTEXT);
  }
}

ALC_API ALCcontext* ALC_APIENTRY alcGetCurrentContext(void) {
  Call call("alcGetCurrentContext");
  // The thread's own context comes first here too, so the answer is the context that AL calls from
  // this thread would use.
  auto* current = reinterpret_cast<ALCcontext*>(the_fake.current());
  return call.returns(current, the_fake.name_of(current));
}

ALC_API ALCdevice* ALC_APIENTRY alcGetContextsDevice(ALCcontext* context) {
  Call call("alcGetContextsDevice");
  call.arguments({the_fake.name_of(context)});
  Context* named = named_context(call, context);
  // The device is given even if it has been closed meanwhile; the handle then fails in later ALC
  // calls.
  auto* device = named != nullptr ? reinterpret_cast<ALCdevice*>(named->device) : nullptr;
  return call.returns(device, the_fake.name_of(device));
}

// ALC: devices.

ALC_API ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* name) {
  Call call("alcOpenDevice");
  call.arguments({quoted(name)});
  ALCdevice* device = nullptr;
  // null_results holds for every call of the function, not for one number. The requested name is
  // only logged: any name, or null, opens a new device.
  if (!contains(the_fake.settings().null_results, "alcOpenDevice")) {
    device = the_fake.make_device();
  }
  return call.returns(device, the_fake.name_of(device));
}

ALC_API ALCboolean ALC_APIENTRY alcCloseDevice(ALCdevice* device) {
  Call call("alcCloseDevice");
  call.arguments({the_fake.name_of(device)});
  Device* named = nullptr;
  if (!named_device(call, device, named) || named == nullptr) {
    // An unknown or already closed handle was reported by named_device, so only null is left to
    // report.
    if (device == nullptr) the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
    return call.returns<ALCboolean>(ALC_FALSE, "0");
  }
  // Only the flag changes, and contexts on the device stay live. A second close of the same handle
  // finds no open device, raises ALC_INVALID_DEVICE on the null device and returns ALC_FALSE.
  named->open = false;
  return call.returns<ALCboolean>(ALC_TRUE, "1");
}

// ALC: errors, extensions and queries.

ALC_API ALCenum ALC_APIENTRY alcGetError(ALCdevice* device) {
  Call call("alcGetError");
  call.arguments({the_fake.name_of(device)});
  // Looks the device up without named_device, which would raise an error and so overwrite the null
  // device's while the caller is asking for one.
  Device* named = the_fake.open_device(device);
  call.names(named);
  // An unknown handle gets its answer directly and no stored error is cleared. A fault set for
  // alcGetError itself is raised after this read, so it shows at the next one.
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
    if (name == nullptr) {
      the_fake.raise_alc(call, named, ALC_INVALID_VALUE);
    } else {
      const auto& extensions = the_fake.settings().extensions;
      // Asks about the configured list and not the joined string, so part of a name, or two names
      // with a space, do not match.
      offered = std::any_of(extensions.begin(), extensions.end(),
                            [&](const std::string& offer) { return same_text_ignoring_case(offer, name); });
    }
  }
  return call.returns<ALCboolean>(offered ? ALC_TRUE : ALC_FALSE, boolean(offered));
}

ALC_API ALCvoid* ALC_APIENTRY alcGetProcAddress(ALCdevice* device, const ALCchar* name) {
  Call call("alcGetProcAddress");
  call.arguments({the_fake.name_of(device), quoted(name)});
  Device* named = nullptr;
  void* address = nullptr;
  if (named_device(call, device, named)) {
    if (name == nullptr) {
      the_fake.raise_alc(call, named, ALC_INVALID_VALUE);
    } else if (std::string(name) == "alcSetThreadContext" && !contains(the_fake.settings().unresolved, name)) {
      // The only name that resolves, unless the test lists it under unresolved. Other names give
      // null without an ALC error, so a caller has to check the pointer.
      address = reinterpret_cast<void*>(&alcSetThreadContext);
    }
  }
  // Logs the function's name in place of its address, which could differ from run to run and would
  // make logs hard to compare.
  return call.returns(address, address != nullptr ? name : "null");
}

ALC_API ALCenum ALC_APIENTRY alcGetEnumValue(ALCdevice* device, const ALCchar* name) {
  // Static, so it is built once, at the first call. Names are matched with case here, unlike
  // extension names.
  static const std::map<std::string, ALCenum> known{
      {"ALC_DEFAULT_DEVICE_SPECIFIER", ALC_DEFAULT_DEVICE_SPECIFIER},
      {"ALC_DEVICE_SPECIFIER", ALC_DEVICE_SPECIFIER},
      {"ALC_EXTENSIONS", ALC_EXTENSIONS},
      {"ALC_MAJOR_VERSION", ALC_MAJOR_VERSION},
      {"ALC_MINOR_VERSION", ALC_MINOR_VERSION},
      {"ALC_DEFAULT_ALL_DEVICES_SPECIFIER", ALC_DEFAULT_ALL_DEVICES_SPECIFIER},
      {"ALC_ALL_DEVICES_SPECIFIER", ALC_ALL_DEVICES_SPECIFIER},
  };
  Call call("alcGetEnumValue");
  call.arguments({the_fake.name_of(device), quoted(name)});
  Device* named = nullptr;
  // Stays 0 for an unknown name and for one listed under unresolved. Neither raises an error, so 0
  // is the caller's only sign.
  ALCenum value = 0;
  if (named_device(call, device, named)) {
    if (name == nullptr) {
      the_fake.raise_alc(call, named, ALC_INVALID_VALUE);
    } else if (const auto found = known.find(name);
               found != known.end() && !contains(the_fake.settings().unresolved, name)) {
      value = found->second;
    }
  }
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
      // With no device the question is about the whole list, logged as a list because it has NULs
      // inside. With a device it is about that device's own name.
      if (named == nullptr) {
        return call.returns(the_fake.device_list(), quoted_list(the_fake.device_list()));
      }
      // Every device has this name, whatever name it was opened with.
      return call.returns(DEVICE_NAME, quoted(DEVICE_NAME));
    case ALC_DEFAULT_DEVICE_SPECIFIER:
    case ALC_DEFAULT_ALL_DEVICES_SPECIFIER: return call.returns(DEVICE_NAME, quoted(DEVICE_NAME));
    case ALC_CAPTURE_DEVICE_SPECIFIER: return call.returns(NO_CAPTURE_DEVICES, quoted_list(NO_CAPTURE_DEVICES));
    case ALC_EXTENSIONS: return call.returns(the_fake.extensions(), quoted(the_fake.extensions()));
    default:
      // Error codes are valid parameters as well and give their text. Only what is neither a known
      // query nor an error code raises ALC_INVALID_ENUM.
      if (const char* text = alc_error_text(parameter)) {
        return call.returns(text, quoted(text));
      }
      the_fake.raise_alc(call, named, ALC_INVALID_ENUM);
      return call.returns<const ALCchar*>(nullptr, "null");
  }
}

ALC_API void ALC_APIENTRY alcGetIntegerv(ALCdevice* device, ALCenum parameter, ALCsizei size,
                                         ALCint* values_out) {
  Call call("alcGetIntegerv");
  Device* named = nullptr;
  std::size_t written = 0;
  if (named_device(call, device, named)) {
    const std::optional<ALCint> value = integer_of(parameter);
    // Room and pointer are checked before the parameter, so a call that is wrong in both ways
    // raises ALC_INVALID_VALUE.
    if (size <= 0 || values_out == nullptr) {
      the_fake.raise_alc(call, named, ALC_INVALID_VALUE);
    } else if (!value) {
      the_fake.raise_alc(call, named, ALC_INVALID_ENUM);
    } else {
      // One value is written however large `size` is, so the rest of the caller's array keeps its
      // content.
      values_out[0] = *value;
      written = 1;
    }
  }
  // Logged last so that the value just written can be shown. After a failure `written` is 0 and
  // the array is not read.
  call.arguments({the_fake.name_of(device), enumeration(parameter), decimal(size),
                  values(values_out, written, as_decimal)});
}

// ALC: capture. The fake has no capture device.

ALC_API ALCdevice* ALC_APIENTRY alcCaptureOpenDevice(const ALCchar* name, ALCuint frequency, ALCenum format,
                                                     ALCsizei size) {
  Call call("alcCaptureOpenDevice");
  call.arguments({quoted(name), decimal(frequency), enumeration(format), decimal(size)});
  // Goes to the null device, as there is no device to hold it; the caller reads it with
  // alcGetError(nullptr).
  the_fake.raise_alc(call, nullptr, ALC_INVALID_VALUE);
  return call.returns<ALCdevice*>(nullptr, "null");
}

ALC_API ALCboolean ALC_APIENTRY alcCaptureCloseDevice(ALCdevice* device) {
  Call call("alcCaptureCloseDevice");
  call.arguments({the_fake.name_of(device)});
  // No handle can be a capture device, so even an open playback device is refused, and it stays
  // open.
  the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
  return call.returns<ALCboolean>(ALC_FALSE, "0");
}

ALC_API void ALC_APIENTRY alcCaptureStart(ALCdevice* device) {
  Call call("alcCaptureStart");
  call.arguments({the_fake.name_of(device)});
  the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
}

ALC_API void ALC_APIENTRY alcCaptureStop(ALCdevice* device) {
  Call call("alcCaptureStop");
  call.arguments({the_fake.name_of(device)});
  the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
}

ALC_API void ALC_APIENTRY alcCaptureSamples(ALCdevice* device, ALCvoid* buffer, ALCsizei samples) {
  Call call("alcCaptureSamples");
  // Only the pointer is passed on for logging. Nothing is written to the buffer, so there are no
  // samples to show.
  call.arguments({the_fake.name_of(device), data(buffer), decimal(samples)});
  the_fake.raise_alc(call, nullptr, ALC_INVALID_DEVICE);
}

// AL: the context's state.

AL_API void AL_APIENTRY alDopplerFactor(ALfloat value) { set_property("alDopplerFactor", {real(value)}); }

AL_API void AL_APIENTRY alDopplerVelocity(ALfloat value) { set_property("alDopplerVelocity", {real(value)}); }

AL_API void AL_APIENTRY alSpeedOfSound(ALfloat value) { set_property("alSpeedOfSound", {real(value)}); }

AL_API void AL_APIENTRY alDistanceModel(ALenum model) { set_property("alDistanceModel", {enumeration(model)}); }

AL_API void AL_APIENTRY alEnable(ALenum capability) { set_property("alEnable", {enumeration(capability)}); }

AL_API void AL_APIENTRY alDisable(ALenum capability) { set_property("alDisable", {enumeration(capability)}); }

AL_API ALboolean AL_APIENTRY alIsEnabled(ALenum capability) {
  Call call("alIsEnabled");
  call.arguments({enumeration(capability)});
  // The result is ignored because the answer is AL_FALSE either way. The call is made for its
  // effects: marking a missing context and raising a fault set by the test.
  the_fake.proceeds(call);
  return call.returns<ALboolean>(AL_FALSE, "0");
}

AL_API const ALchar* AL_APIENTRY alGetString(ALenum parameter) {
  Call call("alGetString");
  call.arguments({enumeration(parameter)});
  const char* text = nullptr;
  if (the_fake.proceeds(call)) {
    switch (parameter) {
      case AL_VENDOR: text = "Fake OpenAL"; break;
      case AL_VERSION: text = "1.1"; break;
      case AL_RENDERER: text = "Fake"; break;
      // No extensions, in agreement with alIsExtensionPresent, which answers AL_FALSE for any
      // name. Change both together.
      case AL_EXTENSIONS: text = ""; break;
      default:
        // As in alcGetString, an error code is a valid parameter and gives its text.
        text = error_text(parameter);
        if (text == nullptr) the_fake.raise_al(call, AL_INVALID_ENUM);
    }
  }
  // The text is null without a context, after a fault and for an unknown parameter.
  return call.returns(text, quoted(text));
}

AL_API void AL_APIENTRY alGetBooleanv(ALenum parameter, ALboolean* values_out) {
  // One zero is written whatever the parameter is, and an unknown parameter raises no error. The
  // other AL state getters of this form do the same.
  get_property<ALboolean>("alGetBooleanv", {enumeration(parameter)}, as_decimal, {{values_out, 1}});
}

AL_API void AL_APIENTRY alGetIntegerv(ALenum parameter, ALint* values_out) {
  get_property<ALint>("alGetIntegerv", {enumeration(parameter)}, as_decimal, {{values_out, 1}});
}

AL_API void AL_APIENTRY alGetFloatv(ALenum parameter, ALfloat* values_out) {
  get_property<ALfloat>("alGetFloatv", {enumeration(parameter)}, as_real, {{values_out, 1}});
}

AL_API void AL_APIENTRY alGetDoublev(ALenum parameter, ALdouble* values_out) {
  get_property<ALdouble>("alGetDoublev", {enumeration(parameter)}, as_real, {{values_out, 1}});
}

AL_API ALboolean AL_APIENTRY alGetBoolean(ALenum parameter) {
  Call call("alGetBoolean");
  call.arguments({enumeration(parameter)});
  // Called for its effects alone, since 0 is returned with or without a context. alGetInteger,
  // alGetFloat and alGetDouble follow the same pattern.
  the_fake.proceeds(call);
  return call.returns<ALboolean>(AL_FALSE, "0");
}

AL_API ALint AL_APIENTRY alGetInteger(ALenum parameter) {
  Call call("alGetInteger");
  call.arguments({enumeration(parameter)});
  the_fake.proceeds(call);
  return call.returns<ALint>(0, "0");
}

AL_API ALfloat AL_APIENTRY alGetFloat(ALenum parameter) {
  Call call("alGetFloat");
  call.arguments({enumeration(parameter)});
  the_fake.proceeds(call);
  return call.returns<ALfloat>(0.0F, "0");
}

AL_API ALdouble AL_APIENTRY alGetDouble(ALenum parameter) {
  Call call("alGetDouble");
  call.arguments({enumeration(parameter)});
  the_fake.proceeds(call);
  return call.returns<ALdouble>(0.0, "0");
}

// AL: errors and extensions.

AL_API ALenum AL_APIENTRY alGetError(void) {
  Call call("alGetError");
  // Does not go through proceeds, since an error raised there would end up in the very value being
  // read. A consequence is that an AL fault set for alGetError has no effect.
  Context* context = the_fake.current();
  if (context == nullptr) {
    // OpenAL Soft's answer when no context is current.
    call.without_context();
    return call.returns<ALenum>(AL_INVALID_OPERATION, code(AL_INVALID_OPERATION));
  }
  // Clearing the error lets raise_al store the next one. Until this is called, later errors appear
  // in the log only.
  const ALenum error = std::exchange(context->error, AL_NO_ERROR);
  return call.returns(error, code(error));
}

AL_API ALboolean AL_APIENTRY alIsExtensionPresent(const ALchar* name) {
  Call call("alIsExtensionPresent");
  call.arguments({quoted(name)});
  // The context comes first: a null name raises its error only if the call could go ahead.
  if (the_fake.proceeds(call) && name == nullptr) the_fake.raise_al(call, AL_INVALID_VALUE);
  return call.returns<ALboolean>(AL_FALSE, "0");
}

AL_API void* AL_APIENTRY alGetProcAddress(const ALchar* name) {
  Call call("alGetProcAddress");
  call.arguments({quoted(name)});
  if (the_fake.proceeds(call) && name == nullptr) the_fake.raise_al(call, AL_INVALID_VALUE);
  return call.returns<void*>(nullptr, "null");
}

AL_API ALenum AL_APIENTRY alGetEnumValue(const ALchar* name) {
  Call call("alGetEnumValue");
  call.arguments({quoted(name)});
  if (the_fake.proceeds(call) && name == nullptr) the_fake.raise_al(call, AL_INVALID_VALUE);
  return call.returns<ALenum>(0, "0");
}

// AL: the listener.

AL_API void AL_APIENTRY alListenerf(ALenum parameter, ALfloat value) {
  set_property("alListenerf", {enumeration(parameter), real(value)});
}

AL_API void AL_APIENTRY alListener3f(ALenum parameter, ALfloat x, ALfloat y, ALfloat z) {
  set_property("alListener3f", {enumeration(parameter), real(x), real(y), real(z)});
}

AL_API void AL_APIENTRY alListenerfv(ALenum parameter, const ALfloat* values_in) {
  // Written out in place of set_property because it also checks the parameter and the pointer,
  // which the other listener setters do not.
  Call call("alListenerfv");
  // Only for these four is the length of the array known. For anything else the log gets the bare
  // pointer, so no memory of unknown size is read.
  const bool known = parameter == AL_POSITION || parameter == AL_VELOCITY || parameter == AL_ORIENTATION ||
                     parameter == AL_GAIN;
  call.arguments(
      {enumeration(parameter), known ? values(values_in, values_of(parameter), as_real) : data(values_in)});
  if (!the_fake.proceeds(call)) {
    return;
  }
  // The parameter is checked before the pointer, so an unknown parameter with null values raises
  // AL_INVALID_ENUM.
  if (!known) {
    the_fake.raise_al(call, AL_INVALID_ENUM);
  } else if (values_in == nullptr) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
  }
}

AL_API void AL_APIENTRY alListeneri(ALenum parameter, ALint value) {
  set_property("alListeneri", {enumeration(parameter), decimal(value)});
}

AL_API void AL_APIENTRY alListener3i(ALenum parameter, ALint x, ALint y, ALint z) {
  set_property("alListener3i", {enumeration(parameter), decimal(x), decimal(y), decimal(z)});
}

AL_API void AL_APIENTRY alListeneriv(ALenum parameter, const ALint* values_in) {
  // The length follows from the parameter: 6 values for AL_ORIENTATION, 3 for AL_POSITION. The
  // caller's array must be that long, since it is read for the log.
  set_property("alListeneriv", {enumeration(parameter), values(values_in, values_of(parameter), as_decimal)});
}

AL_API void AL_APIENTRY alGetListenerf(ALenum parameter, ALfloat* value) {
  get_property<ALfloat>("alGetListenerf", {enumeration(parameter)}, as_real, {{value, 1}});
}

AL_API void AL_APIENTRY alGetListener3f(ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z) {
  get_property<ALfloat>("alGetListener3f", {enumeration(parameter)}, as_real, {{x, 1}, {y, 1}, {z, 1}});
}

AL_API void AL_APIENTRY alGetListenerfv(ALenum parameter, ALfloat* values_out) {
  // The caller's array must have room for 6 values for AL_ORIENTATION, as that many zeros are
  // written.
  get_property<ALfloat>("alGetListenerfv", {enumeration(parameter)}, as_real,
                        {{values_out, values_of(parameter)}});
}

AL_API void AL_APIENTRY alGetListeneri(ALenum parameter, ALint* value) {
  get_property<ALint>("alGetListeneri", {enumeration(parameter)}, as_decimal, {{value, 1}});
}

AL_API void AL_APIENTRY alGetListener3i(ALenum parameter, ALint* x, ALint* y, ALint* z) {
  get_property<ALint>("alGetListener3i", {enumeration(parameter)}, as_decimal, {{x, 1}, {y, 1}, {z, 1}});
}

AL_API void AL_APIENTRY alGetListeneriv(ALenum parameter, ALint* values_out) {
  get_property<ALint>("alGetListeneriv", {enumeration(parameter)}, as_decimal,
                      {{values_out, values_of(parameter)}});
}

// AL: sources.

AL_API void AL_APIENTRY alGenSources(ALsizei count, ALuint* names) {
  Call call("alGenSources");
  // Sources live in a map, so generate cannot append to it as it does for buffers. The new names
  // are collected here and then entered with 0, for no buffer.
  std::vector<ALuint> made;
  const std::size_t written = generate(call, count, names, made, [] { return the_fake.next_source(); });
  for (ALuint name : made) the_fake.sources()[name] = 0;
  // Logged after generate has run, because the names do not exist before. `written` is 0 after a
  // failure, so an unfilled array is not read.
  call.arguments({decimal(count), values(names, written, as_decimal)});
}

AL_API void AL_APIENTRY alDeleteSources(ALsizei count, const ALuint* names) {
  Call call("alDeleteSources");
  call.arguments({decimal(count), names_text(names, count)});
  // All names are checked before one is erased: with sources 1 and 2, deleting 1 and 9 raises
  // AL_INVALID_NAME and keeps both.
  if (the_fake.proceeds(call) && known_sources(call, count, names)) {
    // Erasing a source also drops its hold on its buffer, which alDeleteBuffers then accepts. A
    // name given twice is erased once, and the second time does nothing.
    std::for_each(names, names + count, [](ALuint name) { the_fake.sources().erase(name); });
  }
}

AL_API ALboolean AL_APIENTRY alIsSource(ALuint name) {
  Call call("alIsSource");
  call.arguments({decimal(name)});
  // Looks in the map directly, because known_source would raise AL_INVALID_NAME, and asking about
  // an unknown name is no error here.
  const bool known = the_fake.proceeds(call) && the_fake.sources().count(name) != 0;
  return call.returns<ALboolean>(known ? AL_TRUE : AL_FALSE, boolean(known));
}

AL_API void AL_APIENTRY alSourcef(ALuint source, ALenum parameter, ALfloat value) {
  set_property("alSourcef", {decimal(source), enumeration(parameter), real(value)}, known_source, source);
}

AL_API void AL_APIENTRY alSource3f(ALuint source, ALenum parameter, ALfloat x, ALfloat y, ALfloat z) {
  set_property("alSource3f", {decimal(source), enumeration(parameter), real(x), real(y), real(z)}, known_source,
               source);
}

AL_API void AL_APIENTRY alSourcefv(ALuint source, ALenum parameter, const ALfloat* values_in) {
  set_property("alSourcefv",
               {decimal(source), enumeration(parameter), values(values_in, values_of(parameter), as_real)},
               known_source, source);
}

AL_API void AL_APIENTRY alSourcei(ALuint source, ALenum parameter, ALint value) {
  Call call("alSourcei");
  call.arguments({decimal(source), enumeration(parameter), decimal(value)});
  // AL_BUFFER is the one parameter that is kept, as deleting and filling buffers depend on it.
  // Others end here once the source is known to exist.
  if (!the_fake.proceeds(call) || !known_source(call, source) || parameter != AL_BUFFER) {
    return;
  }
  const auto buffer = static_cast<ALuint>(value);
  // A value of 0 detaches the buffer. After attaching buffer 2 to source 1, deleting buffer 2
  // fails until source 1 gets 0, gets another buffer or is deleted.
  if (buffer == 0 || known_buffer(call, buffer)) {
    // Not reached for an unknown buffer, so the source then keeps the one it had.
    the_fake.sources()[source] = buffer;
  }
}

AL_API void AL_APIENTRY alSource3i(ALuint source, ALenum parameter, ALint x, ALint y, ALint z) {
  set_property("alSource3i", {decimal(source), enumeration(parameter), decimal(x), decimal(y), decimal(z)},
               known_source, source);
}

AL_API void AL_APIENTRY alSourceiv(ALuint source, ALenum parameter, const ALint* values_in) {
  set_property("alSourceiv",
               {decimal(source), enumeration(parameter), values(values_in, values_of(parameter), as_decimal)},
               known_source, source);
}

AL_API void AL_APIENTRY alGetSourcef(ALuint source, ALenum parameter, ALfloat* value) {
  get_property<ALfloat>("alGetSourcef", {decimal(source), enumeration(parameter)}, as_real, {{value, 1}},
                        known_source, source);
}

AL_API void AL_APIENTRY alGetSource3f(ALuint source, ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z) {
  get_property<ALfloat>("alGetSource3f", {decimal(source), enumeration(parameter)}, as_real,
                        {{x, 1}, {y, 1}, {z, 1}}, known_source, source);
}

AL_API void AL_APIENTRY alGetSourcefv(ALuint source, ALenum parameter, ALfloat* values_out) {
  get_property<ALfloat>("alGetSourcefv", {decimal(source), enumeration(parameter)}, as_real,
                        {{values_out, values_of(parameter)}}, known_source, source);
}

AL_API void AL_APIENTRY alGetSourcei(ALuint source, ALenum parameter, ALint* value) {
  Call call("alGetSourcei");
  const bool known = the_fake.proceeds(call) && known_source(call, source);
  // Writes the zero first, which also checks the pointer. Only when that worked is it replaced by
  // the attached buffer's name.
  const std::size_t written = known ? write_zeros(call, value, 1) : 0;
  // Properties other than the attached buffer read as 0, and this includes the source's state,
  // even after alSourcePlay.
  if (written != 0 && parameter == AL_BUFFER) {
    *value = static_cast<ALint>(the_fake.sources()[source]);
  }
  call.arguments({decimal(source), enumeration(parameter), values(value, written, as_decimal)});
}

AL_API void AL_APIENTRY alGetSource3i(ALuint source, ALenum parameter, ALint* x, ALint* y, ALint* z) {
  get_property<ALint>("alGetSource3i", {decimal(source), enumeration(parameter)}, as_decimal,
                      {{x, 1}, {y, 1}, {z, 1}}, known_source, source);
}

AL_API void AL_APIENTRY alGetSourceiv(ALuint source, ALenum parameter, ALint* values_out) {
  get_property<ALint>("alGetSourceiv", {decimal(source), enumeration(parameter)}, as_decimal,
                      {{values_out, values_of(parameter)}}, known_source, source);
}

AL_API void AL_APIENTRY alSourcePlayv(ALsizei count, const ALuint* sources) {
  on_sources("alSourcePlayv", count, sources);
}

AL_API void AL_APIENTRY alSourceStopv(ALsizei count, const ALuint* sources) {
  on_sources("alSourceStopv", count, sources);
}

AL_API void AL_APIENTRY alSourceRewindv(ALsizei count, const ALuint* sources) {
  on_sources("alSourceRewindv", count, sources);
}

AL_API void AL_APIENTRY alSourcePausev(ALsizei count, const ALuint* sources) {
  on_sources("alSourcePausev", count, sources);
}

AL_API void AL_APIENTRY alSourcePlay(ALuint source) {
  // Checks the source and keeps no playing state. The same holds for stopping, rewinding and
  // pausing, singly or through on_sources.
  set_property("alSourcePlay", {decimal(source)}, known_source, source);
}

AL_API void AL_APIENTRY alSourceStop(ALuint source) {
  set_property("alSourceStop", {decimal(source)}, known_source, source);
}

AL_API void AL_APIENTRY alSourceRewind(ALuint source) {
  set_property("alSourceRewind", {decimal(source)}, known_source, source);
}

AL_API void AL_APIENTRY alSourcePause(ALuint source) {
  set_property("alSourcePause", {decimal(source)}, known_source, source);
}

// The fake plays nothing, so a queue never has a processed buffer to give back.
AL_API void AL_APIENTRY alSourceQueueBuffers(ALuint source, ALsizei count, const ALuint* buffers) {
  Call call("alSourceQueueBuffers");
  call.arguments({decimal(source), decimal(count), names_text(buffers, count)});
  // The queued names are neither looked up nor recorded. A queued buffer therefore does not count
  // as attached, and alDeleteBuffers accepts it.
  if (the_fake.proceeds(call) && known_source(call, source) &&
      (count < 0 || (count > 0 && buffers == nullptr))) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
  }
}

AL_API void AL_APIENTRY alSourceUnqueueBuffers(ALuint source, ALsizei count, ALuint* buffers) {
  Call call("alSourceUnqueueBuffers");
  // Logs no values, since this call does not fill the array and what it holds is the caller's
  // leftover data.
  call.arguments({decimal(source), decimal(count), values(buffers, 0, as_decimal)});
  // Asking for 0 buffers is fine. Any other count, negative ones included, asks for more than are
  // processed and raises AL_INVALID_VALUE.
  if (the_fake.proceeds(call) && known_source(call, source) && count != 0) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
  }
}

// AL: buffers.

AL_API void AL_APIENTRY alGenBuffers(ALsizei count, ALuint* names) {
  Call call("alGenBuffers");
  // Appends straight to the shared list, so the buffers exist as soon as generate returns.
  const std::size_t written =
      generate(call, count, names, the_fake.buffers(), [] { return the_fake.next_buffer(); });
  call.arguments({decimal(count), values(names, written, as_decimal)});
}

AL_API void AL_APIENTRY alDeleteBuffers(ALsizei count, const ALuint* names) {
  Call call("alDeleteBuffers");
  call.arguments({decimal(count), names_text(names, count)});
  if (!the_fake.proceeds(call)) {
    return;
  }
  if (count < 0 || (count > 0 && names == nullptr)) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
    return;
  }
  // Deleting buffer 0 does nothing; any other name must be a buffer that no
  // source holds, or none is deleted.
  for (ALsizei i = 0; i < count; ++i) {
    // The first loop only checks. With buffers 1 and 2 made and 2 attached, deleting both raises
    // AL_INVALID_OPERATION and keeps 1 as well.
    if (names[i] != 0 && !known_buffer(call, names[i])) return;
    if (names[i] != 0 && the_fake.is_attached(names[i])) {
      the_fake.raise_al(call, AL_INVALID_OPERATION);
      return;
    }
  }
  auto& buffers = the_fake.buffers();
  for (ALsizei i = 0; i < count; ++i) {
    // 0 is not in the list, so removing it changes nothing, and neither does a name that is given
    // twice.
    buffers.erase(std::remove(buffers.begin(), buffers.end(), names[i]), buffers.end());
  }
}

AL_API ALboolean AL_APIENTRY alIsBuffer(ALuint name) {
  Call call("alIsBuffer");
  call.arguments({decimal(name)});
  const auto& buffers = the_fake.buffers();
  // The list is searched directly, as in alIsSource, so that an unknown name gives AL_FALSE
  // without an error.
  const bool known =
      the_fake.proceeds(call) && std::find(buffers.begin(), buffers.end(), name) != buffers.end();
  return call.returns<ALboolean>(known ? AL_TRUE : AL_FALSE, boolean(known));
}

AL_API void AL_APIENTRY alBufferData(ALuint buffer, ALenum format, const ALvoid* samples, ALsizei size,
                                     ALsizei frequency) {
  Call call("alBufferData");
  call.arguments({decimal(buffer), enumeration(format), data(samples), decimal(size), decimal(frequency)});
  if (!the_fake.proceeds(call) || !known_buffer(call, buffer)) {
    return;
  }
  const int frame = frame_size(format);
  // First of the checks on the upload: a buffer that a source holds takes no new data, even if the
  // arguments are wrong too. It must be detached first.
  if (the_fake.is_attached(buffer)) {
    the_fake.raise_al(call, AL_INVALID_OPERATION);
  } else if (frame == 0) {
    the_fake.raise_al(call, AL_INVALID_ENUM);
  } else if (size < 0 || size % frame != 0 || frequency < 1 || (size > 0 && samples == nullptr)) {
    // The size has to be whole frames: 10 bytes of 16-bit stereo leave 10 % 4 = 2 and fail, 12
    // bytes pass. The branch before has dealt with a frame of 0, which would make the division
    // undefined. Null samples are allowed only with a size of 0.
    the_fake.raise_al(call, AL_INVALID_VALUE);
  } else {
    // The samples are not kept in memory; they go to the samples folder if one is set. The buffer
    // looks the same to later calls as before the upload.
    keep_upload(buffer, samples, static_cast<std::size_t>(size));
  }
}

AL_API void AL_APIENTRY alBufferf(ALuint buffer, ALenum parameter, ALfloat value) {
  set_property("alBufferf", {decimal(buffer), enumeration(parameter), real(value)}, known_buffer, buffer);
}

AL_API void AL_APIENTRY alBuffer3f(ALuint buffer, ALenum parameter, ALfloat x, ALfloat y, ALfloat z) {
  set_property("alBuffer3f", {decimal(buffer), enumeration(parameter), real(x), real(y), real(z)}, known_buffer,
               buffer);
}

AL_API void AL_APIENTRY alBufferfv(ALuint buffer, ALenum parameter, const ALfloat* values_in) {
  // The values are read for the log before the buffer is checked, so the array must be long enough
  // for the parameter even in a call that fails.
  set_property("alBufferfv",
               {decimal(buffer), enumeration(parameter), values(values_in, values_of(parameter), as_real)},
               known_buffer, buffer);
}

AL_API void AL_APIENTRY alBufferi(ALuint buffer, ALenum parameter, ALint value) {
  set_property("alBufferi", {decimal(buffer), enumeration(parameter), decimal(value)}, known_buffer, buffer);
}

AL_API void AL_APIENTRY alBuffer3i(ALuint buffer, ALenum parameter, ALint x, ALint y, ALint z) {
  set_property("alBuffer3i", {decimal(buffer), enumeration(parameter), decimal(x), decimal(y), decimal(z)},
               known_buffer, buffer);
}

AL_API void AL_APIENTRY alBufferiv(ALuint buffer, ALenum parameter, const ALint* values_in) {
  set_property("alBufferiv",
               {decimal(buffer), enumeration(parameter), values(values_in, values_of(parameter), as_decimal)},
               known_buffer, buffer);
}

AL_API void AL_APIENTRY alGetBufferf(ALuint buffer, ALenum parameter, ALfloat* value) {
  get_property<ALfloat>("alGetBufferf", {decimal(buffer), enumeration(parameter)}, as_real, {{value, 1}},
                        known_buffer, buffer);
}

AL_API void AL_APIENTRY alGetBuffer3f(ALuint buffer, ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z) {
  get_property<ALfloat>("alGetBuffer3f", {decimal(buffer), enumeration(parameter)}, as_real,
                        {{x, 1}, {y, 1}, {z, 1}}, known_buffer, buffer);
}

AL_API void AL_APIENTRY alGetBufferfv(ALuint buffer, ALenum parameter, ALfloat* values_out) {
  get_property<ALfloat>("alGetBufferfv", {decimal(buffer), enumeration(parameter)}, as_real,
                        {{values_out, values_of(parameter)}}, known_buffer, buffer);
}

AL_API void AL_APIENTRY alGetBufferi(ALuint buffer, ALenum parameter, ALint* value) {
  // Gives 0 for any parameter, so size or frequency cannot be read back after alBufferData.
  get_property<ALint>("alGetBufferi", {decimal(buffer), enumeration(parameter)}, as_decimal, {{value, 1}},
                      known_buffer, buffer);
}

AL_API void AL_APIENTRY alGetBuffer3i(ALuint buffer, ALenum parameter, ALint* x, ALint* y, ALint* z) {
  // Three separate outputs of one value each, so each pointer is checked on its own.
  get_property<ALint>("alGetBuffer3i", {decimal(buffer), enumeration(parameter)}, as_decimal,
                      {{x, 1}, {y, 1}, {z, 1}}, known_buffer, buffer);
}

#ifndef FAKE_OPENAL_LACKS_alGetBufferiv
AL_API void AL_APIENTRY alGetBufferiv(ALuint buffer, ALenum parameter, ALint* values_out) {
  get_property<ALint>("alGetBufferiv", {decimal(buffer), enumeration(parameter)}, as_decimal,
                      {{values_out, values_of(parameter)}}, known_buffer, buffer);
}
#endif

}  // extern "C"
