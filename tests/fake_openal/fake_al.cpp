// The AL half of the fake OpenAL library: what the program does with a
// context, namely the listener, the error, and one source and buffer per tone.
// Every other AL entry point only logs.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fake_state.hpp"

namespace fake_openal {

namespace {

// The lookup comes before any use of sources()[name], which would otherwise add a source under an
// unknown name. On false the error is already raised, so a caller only has to return.
bool known_source(Call& call, ALuint name) {
  if (the_fake.sources().count(name) == 0) {
    the_fake.raise_al(call, AL_INVALID_NAME);
    return false;
  }
  return true;
}

// Buffer 0 gets no exemption here: the callers that accept it, alSourcei and alDeleteBuffers, test
// for it before they ask.
bool known_buffer(Call& call, ALuint name) {
  const auto& buffers = the_fake.buffers();
  if (std::find(buffers.begin(), buffers.end(), name) == buffers.end()) {
    the_fake.raise_al(call, AL_INVALID_NAME);
    return false;
  }
  return true;
}

// A count and a list of names as alGenSources and their kin take them.
bool valid_names(Call& call, ALsizei count, const ALuint* names) {
  // A null pointer passes only with a count of 0, which then does nothing; a count of -1, or 2
  // names at null, raises AL_INVALID_VALUE. The loops over names to names + count rely on this
  // check having passed.
  if (count < 0 || (count > 0 && names == nullptr)) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
    return false;
  }
  return true;
}

// Runs before the count is checked, since the log shows refused calls too. A count of -1 is
// therefore taken as 0 and logged as {}; cast as it stands it would become a huge size and values
// would read far past the list.
std::string names_text(const ALuint* names, ALsizei count) {
  return values(names, static_cast<std::size_t>(std::max(count, 0)), as_decimal);
}

// The names that alGenSources or alGenBuffers made, written to `names`.
template <typename Next>
std::size_t generate(Call& call, ALsizei count, ALuint* names, std::vector<ALuint>& made, Next next) {
  // The context and any fault set for the call are judged before the arguments, so those outcomes
  // win over a bad count. In each case no name is made and the caller's array stays untouched.
  if (!the_fake.proceeds(call) || !valid_names(call, count, names)) {
    return 0;
  }
  for (ALsizei i = 0; i < count; ++i) {
    names[i] = next();
    made.push_back(names[i]);
  }
  // The number of elements of `names` that now hold something. Callers log just that many, because
  // after a refusal the array may never have been filled.
  return static_cast<std::size_t>(count);
}

// Writes what alBufferData uploaded into `buffer` to the samples folder.
void keep_upload(ALuint buffer, const void* samples, std::size_t size) {
  const std::string& folder = the_fake.settings().samples_folder;
  // Without a samples folder in the settings nothing is kept, and alBufferData still succeeds.
  if (folder.empty()) {
    return;
  }
  // Buffer 3 goes to buffer3.raw in the folder. Mode "wb" empties an existing file, so a second
  // upload to the same buffer replaces the first.
  const std::string path = folder + "/buffer" + decimal(buffer) + ".raw";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    // Just the sample bytes, with no header: the format and the frequency are found only in the
    // log line of alBufferData.
    std::fwrite(samples, 1, size, file);
    std::fclose(file);
  }
}

// Bytes in one frame, all channels together: 16-bit stereo is 2 channels of 2 bytes, so 4. The 0
// for other formats must be caught before it is used as a divisor, as alBufferData does.
int frame_size(ALenum format) {
  switch (format) {
    case AL_FORMAT_MONO8: return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: return 2;
    case AL_FORMAT_STEREO16: return 4;
    default: return 0;
  }
}

// How many values the listener's vector properties have.
std::size_t listener_values(ALenum property) {
  // Orientation has 6 because it is two vectors of 3, "at" and "up". A result of 0 marks a
  // property that is not known, whose array must not be read since its length is unknown too.
  switch (property) {
    case AL_ORIENTATION: return 6;
    case AL_POSITION:
    case AL_VELOCITY: return 3;
    case AL_GAIN: return 1;
    default: return 0;
  }
}

}  // namespace

}  // namespace fake_openal

using namespace fake_openal;

extern "C" {

// The context's state.

AL_API void AL_APIENTRY alDopplerFactor(ALfloat value) { only_logged("alDopplerFactor", {real(value)}); }
AL_API void AL_APIENTRY alDopplerVelocity(ALfloat value) { only_logged("alDopplerVelocity", {real(value)}); }
AL_API void AL_APIENTRY alSpeedOfSound(ALfloat value) { only_logged("alSpeedOfSound", {real(value)}); }
AL_API void AL_APIENTRY alDistanceModel(ALenum model) { only_logged("alDistanceModel", {enumeration(model)}); }
AL_API void AL_APIENTRY alEnable(ALenum capability) { only_logged("alEnable", {enumeration(capability)}); }
AL_API void AL_APIENTRY alDisable(ALenum capability) { only_logged("alDisable", {enumeration(capability)}); }

AL_API ALboolean AL_APIENTRY alIsEnabled(ALenum capability) {
  return only_logged<ALboolean>("alIsEnabled", {enumeration(capability)});
}

AL_API const ALchar* AL_APIENTRY alGetString(ALenum parameter) {
  return only_logged<const ALchar*>("alGetString", {enumeration(parameter)});
}

// Pointers that a function would write through are logged only as "data" or "null", here and in
// the other getters: the caller need not have set what they point to.
AL_API void AL_APIENTRY alGetBooleanv(ALenum parameter, ALboolean* values_out) {
  only_logged("alGetBooleanv", {enumeration(parameter), data(values_out)});
}

AL_API void AL_APIENTRY alGetIntegerv(ALenum parameter, ALint* values_out) {
  only_logged("alGetIntegerv", {enumeration(parameter), data(values_out)});
}

AL_API void AL_APIENTRY alGetFloatv(ALenum parameter, ALfloat* values_out) {
  only_logged("alGetFloatv", {enumeration(parameter), data(values_out)});
}

AL_API void AL_APIENTRY alGetDoublev(ALenum parameter, ALdouble* values_out) {
  only_logged("alGetDoublev", {enumeration(parameter), data(values_out)});
}

AL_API ALboolean AL_APIENTRY alGetBoolean(ALenum parameter) {
  return only_logged<ALboolean>("alGetBoolean", {enumeration(parameter)});
}

AL_API ALint AL_APIENTRY alGetInteger(ALenum parameter) {
  return only_logged<ALint>("alGetInteger", {enumeration(parameter)});
}

AL_API ALfloat AL_APIENTRY alGetFloat(ALenum parameter) {
  return only_logged<ALfloat>("alGetFloat", {enumeration(parameter)});
}

AL_API ALdouble AL_APIENTRY alGetDouble(ALenum parameter) {
  return only_logged<ALdouble>("alGetDouble", {enumeration(parameter)});
}

// Errors and extensions.

AL_API ALenum AL_APIENTRY alGetError(void) {
  // This call does not go through proceeds, which is where AL faults are raised, so a missing
  // context has to be handled here.
  Call call("alGetError");
  Context* context = the_fake.current();
  if (context == nullptr) {
    // OpenAL Soft's answer when no context is current.
    call.without_context();
    return call.returns<ALenum>(AL_INVALID_OPERATION, code(AL_INVALID_OPERATION));
  }
  // Reading the error also clears it: a second alGetError gives AL_NO_ERROR. Until it is cleared,
  // raise_al keeps the stored error and does not replace it with later ones.
  const ALenum error = std::exchange(context->error, AL_NO_ERROR);
  return call.returns(error, code(error));
}

AL_API ALboolean AL_APIENTRY alIsExtensionPresent(const ALchar* name) {
  return only_logged<ALboolean>("alIsExtensionPresent", {quoted(name)});
}

AL_API void* AL_APIENTRY alGetProcAddress(const ALchar* name) {
  return only_logged<void*>("alGetProcAddress", {quoted(name)});
}

AL_API ALenum AL_APIENTRY alGetEnumValue(const ALchar* name) {
  return only_logged<ALenum>("alGetEnumValue", {quoted(name)});
}

// The listener.

AL_API void AL_APIENTRY alListenerf(ALenum parameter, ALfloat value) {
  Call call("alListenerf");
  // The arguments are set before the checks so that a refused call still shows in the log what it
  // was given.
  call.arguments({enumeration(parameter), real(value)});
  if (!the_fake.proceeds(call)) {
    return;
  }
  // The property is judged before its value, so a negative value for an unknown property raises
  // AL_INVALID_ENUM.
  if (parameter != AL_GAIN) {
    the_fake.raise_al(call, AL_INVALID_ENUM);
  } else if (!(value >= 0.0F)) {
    // The condition is a negated >= and not a plain < 0 because comparisons with NaN are false:
    // this way NaN is refused along with negative gains. A gain of 0 is accepted.
    the_fake.raise_al(call, AL_INVALID_VALUE);
  }
}

AL_API void AL_APIENTRY alListener3f(ALenum parameter, ALfloat x, ALfloat y, ALfloat z) {
  only_logged("alListener3f", {enumeration(parameter), real(x), real(y), real(z)});
}

AL_API void AL_APIENTRY alListenerfv(ALenum parameter, const ALfloat* values_in) {
  Call call("alListenerfv");
  const std::size_t count = listener_values(parameter);
  // The values are written out only when their number is known: a position logs three, such as {0,
  // 0, 1}, an orientation six. For an unknown property the array is not read, and the log has just
  // "data" or "null".
  call.arguments({enumeration(parameter), count != 0 ? values(values_in, count, as_real) : data(values_in)});
  if (!the_fake.proceeds(call)) {
    return;
  }
  // An unknown property with a null pointer raises AL_INVALID_ENUM, as this test comes first.
  if (count == 0) {
    the_fake.raise_al(call, AL_INVALID_ENUM);
  } else if (values_in == nullptr) {
    the_fake.raise_al(call, AL_INVALID_VALUE);
  }
}

AL_API void AL_APIENTRY alListeneri(ALenum parameter, ALint value) {
  only_logged("alListeneri", {enumeration(parameter), decimal(value)});
}

AL_API void AL_APIENTRY alListener3i(ALenum parameter, ALint x, ALint y, ALint z) {
  only_logged("alListener3i", {enumeration(parameter), decimal(x), decimal(y), decimal(z)});
}

AL_API void AL_APIENTRY alListeneriv(ALenum parameter, const ALint* values_in) {
  only_logged("alListeneriv", {enumeration(parameter), data(values_in)});
}

AL_API void AL_APIENTRY alGetListenerf(ALenum parameter, ALfloat* value) {
  only_logged("alGetListenerf", {enumeration(parameter), data(value)});
}

AL_API void AL_APIENTRY alGetListener3f(ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z) {
  only_logged("alGetListener3f", {enumeration(parameter), data(x), data(y), data(z)});
}

AL_API void AL_APIENTRY alGetListenerfv(ALenum parameter, ALfloat* values_out) {
  only_logged("alGetListenerfv", {enumeration(parameter), data(values_out)});
}

AL_API void AL_APIENTRY alGetListeneri(ALenum parameter, ALint* value) {
  only_logged("alGetListeneri", {enumeration(parameter), data(value)});
}

AL_API void AL_APIENTRY alGetListener3i(ALenum parameter, ALint* x, ALint* y, ALint* z) {
  only_logged("alGetListener3i", {enumeration(parameter), data(x), data(y), data(z)});
}

AL_API void AL_APIENTRY alGetListeneriv(ALenum parameter, ALint* values_out) {
  only_logged("alGetListeneriv", {enumeration(parameter), data(values_out)});
}

// Sources.

AL_API void AL_APIENTRY alGenSources(ALsizei count, ALuint* names) {
  Call call("alGenSources");
  // Sources live in a map beside the buffer each one holds, while generate appends to a plain
  // list, so the new names are gathered here first and entered below.
  std::vector<ALuint> made;
  const std::size_t written = generate(call, count, names, made, [] { return the_fake.next_source(); });
  // 0 means that the source holds no buffer. After a refused call `made` is empty and nothing is
  // entered.
  for (ALuint name : made) the_fake.sources()[name] = 0;
  // Set after the work, unlike in most calls, because the names exist only now. The line itself is
  // written when `call` is destroyed, so an error raised in generate still appears after these
  // arguments.
  call.arguments({decimal(count), values(names, written, as_decimal)});
}

AL_API void AL_APIENTRY alDeleteSources(ALsizei count, const ALuint* names) {
  Call call("alDeleteSources");
  call.arguments({decimal(count), names_text(names, count)});
  // The whole list is checked before anything is erased, so one unknown name leaves all the
  // sources in place. The check stops at the first such name and so raises a single error.
  if (the_fake.proceeds(call) && valid_names(call, count, names) &&
      std::all_of(names, names + count, [&](ALuint name) { return known_source(call, name); })) {
    // A name given twice passes the check, and its second erase finds nothing. Erasing a source
    // also ends its hold on its buffer, which can then be deleted or refilled if no other source
    // has it.
    std::for_each(names, names + count, [](ALuint name) { the_fake.sources().erase(name); });
  }
}

AL_API ALboolean AL_APIENTRY alIsSource(ALuint name) { return only_logged<ALboolean>("alIsSource", {decimal(name)}); }

AL_API void AL_APIENTRY alSourcef(ALuint source, ALenum parameter, ALfloat value) {
  only_logged("alSourcef", {decimal(source), enumeration(parameter), real(value)});
}

// A source's place, its motion or its direction: taken and forgotten, as the
// fake plays nothing.
AL_API void AL_APIENTRY alSource3f(ALuint source, ALenum parameter, ALfloat x, ALfloat y, ALfloat z) {
  Call call("alSource3f");
  call.arguments({decimal(source), enumeration(parameter), real(x), real(y), real(z)});
  // The source is judged before the property: an unknown source with a wrong property raises
  // AL_INVALID_NAME.
  if (!the_fake.proceeds(call) || !known_source(call, source)) {
    return;
  }
  if (parameter != AL_POSITION && parameter != AL_VELOCITY && parameter != AL_DIRECTION) {
    the_fake.raise_al(call, AL_INVALID_ENUM);
  }
}

AL_API void AL_APIENTRY alSourcefv(ALuint source, ALenum parameter, const ALfloat* values_in) {
  only_logged("alSourcefv", {decimal(source), enumeration(parameter), data(values_in)});
}

AL_API void AL_APIENTRY alSourcei(ALuint source, ALenum parameter, ALint value) {
  Call call("alSourcei");
  call.arguments({decimal(source), enumeration(parameter), decimal(value)});
  // Properties other than the buffer are taken and forgotten.
  if (!the_fake.proceeds(call) || !known_source(call, source) || parameter != AL_BUFFER) {
    return;
  }
  // A negative value turns into a large unsigned name here, which known_buffer then looks up like
  // any other.
  const auto buffer = static_cast<ALuint>(value);
  // Buffer 0 detaches what the source held. An unknown buffer raises AL_INVALID_NAME and leaves
  // the earlier one attached.
  if (buffer == 0 || known_buffer(call, buffer)) {
    // is_attached reads this entry: while it names a buffer, alBufferData and alDeleteBuffers
    // refuse that buffer with AL_INVALID_OPERATION.
    the_fake.sources()[source] = buffer;
  }
}

AL_API void AL_APIENTRY alSource3i(ALuint source, ALenum parameter, ALint x, ALint y, ALint z) {
  only_logged("alSource3i", {decimal(source), enumeration(parameter), decimal(x), decimal(y), decimal(z)});
}

AL_API void AL_APIENTRY alSourceiv(ALuint source, ALenum parameter, const ALint* values_in) {
  only_logged("alSourceiv", {decimal(source), enumeration(parameter), data(values_in)});
}

AL_API void AL_APIENTRY alGetSourcef(ALuint source, ALenum parameter, ALfloat* value) {
  only_logged("alGetSourcef", {decimal(source), enumeration(parameter), data(value)});
}

AL_API void AL_APIENTRY alGetSource3f(ALuint source, ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z) {
  only_logged("alGetSource3f", {decimal(source), enumeration(parameter), data(x), data(y), data(z)});
}

AL_API void AL_APIENTRY alGetSourcefv(ALuint source, ALenum parameter, ALfloat* values_out) {
  only_logged("alGetSourcefv", {decimal(source), enumeration(parameter), data(values_out)});
}

AL_API void AL_APIENTRY alGetSourcei(ALuint source, ALenum parameter, ALint* value) {
  only_logged("alGetSourcei", {decimal(source), enumeration(parameter), data(value)});
}

AL_API void AL_APIENTRY alGetSource3i(ALuint source, ALenum parameter, ALint* x, ALint* y, ALint* z) {
  only_logged("alGetSource3i", {decimal(source), enumeration(parameter), data(x), data(y), data(z)});
}

AL_API void AL_APIENTRY alGetSourceiv(ALuint source, ALenum parameter, ALint* values_out) {
  only_logged("alGetSourceiv", {decimal(source), enumeration(parameter), data(values_out)});
}

AL_API void AL_APIENTRY alSourcePlayv(ALsizei count, const ALuint* sources) {
  only_logged("alSourcePlayv", {decimal(count), names_text(sources, count)});
}

AL_API void AL_APIENTRY alSourceStopv(ALsizei count, const ALuint* sources) {
  only_logged("alSourceStopv", {decimal(count), names_text(sources, count)});
}

AL_API void AL_APIENTRY alSourceRewindv(ALsizei count, const ALuint* sources) {
  only_logged("alSourceRewindv", {decimal(count), names_text(sources, count)});
}

AL_API void AL_APIENTRY alSourcePausev(ALsizei count, const ALuint* sources) {
  only_logged("alSourcePausev", {decimal(count), names_text(sources, count)});
}

// The fake plays nothing; a test can have the device lost while a chosen
// source plays.
AL_API void AL_APIENTRY alSourcePlay(ALuint source) {
  Call call("alSourcePlay");
  call.arguments({decimal(source)});
  // The number is given when `call` is made, so refused plays use one up as well. If the chosen
  // number falls on a play without a context, with a fault or with an unknown source, the device
  // stays connected.
  if (the_fake.proceeds(call) && known_source(call, source) &&
      call.number() == the_fake.settings().disconnect_at_play) {
    // current() cannot be null here, as proceeds has returned true. The loss raises no AL error;
    // it only changes the device's flag.
    the_fake.current()->device->connected = false;
  }
}

AL_API void AL_APIENTRY alSourceStop(ALuint source) { only_logged("alSourceStop", {decimal(source)}); }
AL_API void AL_APIENTRY alSourceRewind(ALuint source) { only_logged("alSourceRewind", {decimal(source)}); }
AL_API void AL_APIENTRY alSourcePause(ALuint source) { only_logged("alSourcePause", {decimal(source)}); }

AL_API void AL_APIENTRY alSourceQueueBuffers(ALuint source, ALsizei count, const ALuint* buffers) {
  only_logged("alSourceQueueBuffers", {decimal(source), decimal(count), names_text(buffers, count)});
}

// Here `buffers` is an output, unlike in alSourceQueueBuffers, so its names are not read for the
// log.
AL_API void AL_APIENTRY alSourceUnqueueBuffers(ALuint source, ALsizei count, ALuint* buffers) {
  only_logged("alSourceUnqueueBuffers", {decimal(source), decimal(count), data(buffers)});
}

// Buffers.

AL_API void AL_APIENTRY alGenBuffers(ALsizei count, ALuint* names) {
  Call call("alGenBuffers");
  // generate appends straight to the fake's own list, so the names count as buffers at once and
  // need no second step as sources do.
  const std::size_t written =
      generate(call, count, names, the_fake.buffers(), [] { return the_fake.next_buffer(); });
  // As in alGenSources, the names can be logged only once they are made, and only as many as were
  // written.
  call.arguments({decimal(count), values(names, written, as_decimal)});
}

AL_API void AL_APIENTRY alDeleteBuffers(ALsizei count, const ALuint* names) {
  Call call("alDeleteBuffers");
  call.arguments({decimal(count), names_text(names, count)});
  if (!the_fake.proceeds(call) || !valid_names(call, count, names)) {
    return;
  }
  // Deleting buffer 0 does nothing; any other name must be a buffer that no
  // source holds, or none is deleted.
  for (ALsizei i = 0; i < count; ++i) {
    // known_buffer has raised AL_INVALID_NAME itself, whereas is_attached only answers, so the
    // error for a held buffer is raised below.
    if (names[i] != 0 && !known_buffer(call, names[i])) return;
    if (names[i] != 0 && the_fake.is_attached(names[i])) {
      the_fake.raise_al(call, AL_INVALID_OPERATION);
      return;
    }
  }
  // Erasing waits for this second pass because a bad name late in the list must not leave the
  // earlier ones deleted.
  auto& buffers = the_fake.buffers();
  for (ALsizei i = 0; i < count; ++i) {
    // A name given twice is gone by its second turn: std::remove then returns the end, and an
    // empty range is erased.
    buffers.erase(std::remove(buffers.begin(), buffers.end(), names[i]), buffers.end());
  }
}

AL_API ALboolean AL_APIENTRY alIsBuffer(ALuint name) { return only_logged<ALboolean>("alIsBuffer", {decimal(name)}); }

AL_API void AL_APIENTRY alBufferData(ALuint buffer, ALenum format, const ALvoid* samples, ALsizei size,
                                     ALsizei frequency) {
  Call call("alBufferData");
  call.arguments({decimal(buffer), enumeration(format), data(samples), decimal(size), decimal(frequency)});
  if (!the_fake.proceeds(call) || !known_buffer(call, buffer)) {
    return;
  }
  // Worked out ahead of the tests, which use it both to recognise the format and to divide the
  // size.
  const int frame = frame_size(format);
  // The order of the tests decides which error is raised: a held buffer gives AL_INVALID_OPERATION
  // even if the format and the size are wrong too.
  if (the_fake.is_attached(buffer)) {
    the_fake.raise_al(call, AL_INVALID_OPERATION);
  } else if (frame == 0) {
    the_fake.raise_al(call, AL_INVALID_ENUM);
  } else if (size < 0 || size % frame != 0 || frequency < 1 || (size > 0 && samples == nullptr)) {
    // The size must be whole frames: for 16-bit stereo, with 4 bytes a frame, 4096 passes and 4098
    // leaves 2 over. The division cannot be by 0, as that was caught one test earlier. Null
    // samples are accepted with a size of 0.
    the_fake.raise_al(call, AL_INVALID_VALUE);
  } else {
    // The size is known not to be negative by now, so the cast keeps its value.
    keep_upload(buffer, samples, static_cast<std::size_t>(size));
  }
}

AL_API void AL_APIENTRY alBufferf(ALuint buffer, ALenum parameter, ALfloat value) {
  only_logged("alBufferf", {decimal(buffer), enumeration(parameter), real(value)});
}

AL_API void AL_APIENTRY alBuffer3f(ALuint buffer, ALenum parameter, ALfloat x, ALfloat y, ALfloat z) {
  only_logged("alBuffer3f", {decimal(buffer), enumeration(parameter), real(x), real(y), real(z)});
}

AL_API void AL_APIENTRY alBufferfv(ALuint buffer, ALenum parameter, const ALfloat* values_in) {
  only_logged("alBufferfv", {decimal(buffer), enumeration(parameter), data(values_in)});
}

AL_API void AL_APIENTRY alBufferi(ALuint buffer, ALenum parameter, ALint value) {
  only_logged("alBufferi", {decimal(buffer), enumeration(parameter), decimal(value)});
}

AL_API void AL_APIENTRY alBuffer3i(ALuint buffer, ALenum parameter, ALint x, ALint y, ALint z) {
  only_logged("alBuffer3i", {decimal(buffer), enumeration(parameter), decimal(x), decimal(y), decimal(z)});
}

AL_API void AL_APIENTRY alBufferiv(ALuint buffer, ALenum parameter, const ALint* values_in) {
  only_logged("alBufferiv", {decimal(buffer), enumeration(parameter), data(values_in)});
}

AL_API void AL_APIENTRY alGetBufferf(ALuint buffer, ALenum parameter, ALfloat* value) {
  only_logged("alGetBufferf", {decimal(buffer), enumeration(parameter), data(value)});
}

AL_API void AL_APIENTRY alGetBuffer3f(ALuint buffer, ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z) {
  only_logged("alGetBuffer3f", {decimal(buffer), enumeration(parameter), data(x), data(y), data(z)});
}

AL_API void AL_APIENTRY alGetBufferfv(ALuint buffer, ALenum parameter, ALfloat* values_out) {
  only_logged("alGetBufferfv", {decimal(buffer), enumeration(parameter), data(values_out)});
}

AL_API void AL_APIENTRY alGetBufferi(ALuint buffer, ALenum parameter, ALint* value) {
  only_logged("alGetBufferi", {decimal(buffer), enumeration(parameter), data(value)});
}

AL_API void AL_APIENTRY alGetBuffer3i(ALuint buffer, ALenum parameter, ALint* x, ALint* y, ALint* z) {
  only_logged("alGetBuffer3i", {decimal(buffer), enumeration(parameter), data(x), data(y), data(z)});
}

#ifndef FAKE_OPENAL_LACKS_alGetBufferiv
// Defining FAKE_OPENAL_LACKS_alGetBufferiv builds the library without this one entry point, while
// the others here stay.
AL_API void AL_APIENTRY alGetBufferiv(ALuint buffer, ALenum parameter, ALint* values_out) {
  only_logged("alGetBufferiv", {decimal(buffer), enumeration(parameter), data(values_out)});
}
#endif

}  // extern "C"
