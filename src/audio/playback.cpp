#include "audio/playback.hpp"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/internal/context_record.hpp"
#include "pace.hpp"
#include "stop.hpp"
#include "tones.hpp"

namespace hanoi {

namespace {

// The OpenAL buffer of one tone, deleted when it goes.
class AudioBuffer {
 public:
  AudioBuffer(AudioContext context, ALuint name) : context_(std::move(context)), name_(name) {}
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;
  AudioBuffer(AudioBuffer&&) = delete;
  AudioBuffer& operator=(AudioBuffer&&) = delete;
  ~AudioBuffer() {
    make_current(context_);
    context_.record().api().alDeleteBuffers(1, &name_);
  }

  [[nodiscard]] const AudioContext& context() const { return context_; }
  [[nodiscard]] ALuint name() const { return name_; }

 private:
  AudioContext context_;
  ALuint name_;
};

// The OpenAL source of one tone, deleted when it goes, and with it the only
// reference to its buffer, so a buffer never goes while a source has it.
class AudioSource {
 public:
  AudioSource(AudioContext context, ALuint name) : context_(std::move(context)), name_(name) {}
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;
  AudioSource(AudioSource&&) = delete;
  AudioSource& operator=(AudioSource&&) = delete;
  ~AudioSource() {
    make_current(context_);
    context_.record().api().alDeleteSources(1, &name_);
  }

  [[nodiscard]] const AudioContext& context() const { return context_; }
  [[nodiscard]] ALuint name() const { return name_; }
  void hold(std::shared_ptr<const AudioBuffer> buffer) {
    buffer_.reset();
    buffer_ = std::move(buffer);
  }

 private:
  std::shared_ptr<const AudioBuffer> buffer_;  // declared first, released last
  AudioContext context_;
  ALuint name_;
};

static_assert(!std::is_copy_constructible_v<AudioBuffer> && !std::is_move_constructible_v<AudioBuffer>);
static_assert(!std::is_copy_constructible_v<AudioSource> && !std::is_move_constructible_v<AudioSource>);

std::expected<std::unique_ptr<AudioSource>, AudioError> create_source(const AudioContext& context) {
  ALuint name = 0;
  make_current(context);
  context.record().api().alGenSources(1, &name);
  // The test after it also reports an error left by the tone before, whose
  // calls are not tested; the source that came all the same is deleted again.
  auto source = name != 0 ? std::make_unique<AudioSource>(context, name) : nullptr;
  if (auto tested = context.record().openal().test_al_error(); !tested) {
    return std::unexpected(std::move(tested.error()));
  }
  // 0 names no source: a library that gives it has made none.
  if (!source) {
    return std::unexpected(AudioError{AudioErrorKind::NullResult});
  }
  return source;
}

// Takes the block over and frees it once OpenAL holds its copy.
std::expected<std::shared_ptr<const AudioBuffer>, AudioError> create_buffer(
    const AudioContext& context, std::vector<std::int16_t> samples, std::int32_t rate) {
  const std::vector<std::int16_t> block = std::move(samples);
  const OpenAlFunctions& al = context.record().api();
  ALuint name = 0;
  make_current(context);
  al.alGenBuffers(1, &name);
  if (auto tested = context.record().openal().test_al_error(); !tested) {
    return std::unexpected(std::move(tested.error()));
  }
  auto buffer = std::make_shared<const AudioBuffer>(context, name);
  make_current(context);
  al.alBufferData(name, AL_FORMAT_MONO16, block.data(),
                  static_cast<ALsizei>(block.size() * sizeof(std::int16_t)), rate);
  if (auto tested = context.record().openal().test_al_error(); !tested) {
    return std::unexpected(std::move(tested.error()));
  }
  return buffer;
}

std::expected<void, AudioError> attach_buffer(AudioSource& source,
                                              std::shared_ptr<const AudioBuffer> buffer) {
  // Unreachable here, as both come from the run's one context; kept so that
  // the attachment stays right should a second context ever come.
  if (buffer->context().record().device() != source.context().record().device()) {
    return std::unexpected(AudioError{AudioErrorKind::ForeignDevice});
  }
  make_current(source.context());
  source.context().record().api().alSourcei(source.name(), AL_BUFFER,
                                            static_cast<ALint>(buffer->name()));
  source.hold(std::move(buffer));
  return {};
}

// Asks the device how long it takes to play what it is given, where it can
// tell, while the tone still plays: see Record::output_latency.
void note_output_latency(const AudioContext::Record& record) {
  if (record.extensions().get_integer64 == nullptr) {
    return;
  }
  ALCint64SOFT latency = -1;
  record.extensions().get_integer64(record.device(), ALC_DEVICE_LATENCY_SOFT, 1, &latency);
  if (latency >= 0) {
    record.note_output_latency(std::chrono::nanoseconds(latency));
  }
}

// Whether the device says it has gone, as it does when its sound server went
// away. OpenAL raises no error then: its sources just stay silent. A device
// that cannot tell, or a query that fails, counts as there.
bool device_lost(const AudioContext::Record& record) {
  const std::optional<ALCenum>& connected_property = record.extensions().connected;
  if (!connected_property) {
    return false;
  }
  ALCint connected = ALC_TRUE;
  record.api().alcGetIntegerv(record.device(), *connected_property, 1, &connected);
  return connected == ALC_FALSE;
}

// Not tested for an AL error, like the attachment before it and the deletes:
// an error they raise stays pending and is reported by the next tone's test
// after alGenSources, so one test per tone's creation covers them all.
void play(const AudioSource& source) {
  make_current(source.context());
  source.context().record().api().alSourcePlay(source.name());
}

}  // namespace

std::expected<void, AudioError> play_tone(const AudioContext& context, RunClock& clock, float frequency,
                                          std::uint32_t duration) {
  auto source = create_source(context);
  if (!source) {
    return std::unexpected(std::move(source.error()));
  }
  auto buffer = create_buffer(context, tone_samples(frequency, duration), BUFFER_RATE);
  if (!buffer) {
    return std::unexpected(std::move(buffer.error()));
  }
  if (auto attached = attach_buffer(**source, std::move(*buffer)); !attached) {
    return attached;
  }
  play(**source);
  // Plain waits, not a poll of the source's state: the tone is known to last
  // `duration`. A wait that ends the run ends the tone early, and the source
  // and the buffer go at once; the caller learns why from the clock.
  const std::uint64_t start = clock.now();
  if (!clock.wait_until(start + duration)) {
    return {};
  }
  note_output_latency(context.record());
  if (!clock.wait_until(start + duration + gap_after(duration))) {
    return {};
  }
  if (device_lost(context.record())) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  return {};
}

void wait_for_play_out(const AudioContext& context) {
  const auto latency = context.record().output_latency();
  if (!latency) {
    return;
  }
  const std::chrono::nanoseconds bounded = std::min<std::chrono::nanoseconds>(*latency, MAX_PLAY_OUT);
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(bounded);
  static_cast<void>(sleep_unless_stopped(static_cast<std::uint32_t>(wait.count())));
}

}  // namespace hanoi
