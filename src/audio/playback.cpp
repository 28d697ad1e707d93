#include "audio/playback.hpp"

#include <AL/al.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/beat_grid.hpp"
#include "audio/internal/context_record.hpp"
#include "audio/listener.hpp"

namespace hanoi {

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

AudioSource::~AudioSource() {
  make_current(context_);
  context_.record().api().alDeleteSources(1, &name_);
}

void AudioSource::hold(std::shared_ptr<const AudioBuffer> buffer) {
  buffer_.reset();
  buffer_ = std::move(buffer);
}

static_assert(!std::is_copy_constructible_v<AudioBuffer> && !std::is_move_constructible_v<AudioBuffer>);
static_assert(!std::is_copy_constructible_v<AudioSource> && !std::is_move_constructible_v<AudioSource>);

std::expected<std::unique_ptr<AudioSource>, AudioError> create_source(const AudioContext& context) {
  ALuint name = 0;
  make_current(context);
  context.record().api().alGenSources(1, &name);
  // The source that came all the same is deleted again where the test fails.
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

namespace {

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
  source.context().record().api().alSourcei(source.name(), AL_BUFFER, static_cast<ALint>(buffer->name()));
  source.hold(std::move(buffer));
  return {};
}

// Stands the source at `place`. Not tested for an AL error, as the other
// settings of a source are not: see play.
void place_source(const AudioSource& source, const Vector3& place) {
  make_current(source.context());
  source.context().record().api().alSource3f(source.name(), AL_POSITION, place[0], place[1], place[2]);
}

// Not tested for an AL error, like the attachment before it and the deletes:
// an error they raise stays pending and is reported by the next tone's test
// after alGenSources, so one test per tone's creation covers them all.
void play(const AudioSource& source) {
  make_current(source.context());
  source.context().record().api().alSourcePlay(source.name());
}

}  // namespace

std::expected<void, AudioError> play_samples(AudioSource& source, std::vector<std::int16_t> samples,
                                             const std::optional<Peg>& place) {
  auto buffer = create_buffer(source.context(), std::move(samples), BUFFER_RATE);
  if (!buffer) {
    return std::unexpected(std::move(buffer.error()));
  }
  if (auto attached = attach_buffer(source, std::move(*buffer)); !attached) {
    return attached;
  }
  if (place) {
    place_source(source, peg_place(*place));
  }
  play(source);
  return {};
}

std::expected<std::unique_ptr<AudioSource>, AudioError> start_tone(const AudioContext& context, const Tone& tone) {
  auto source = create_source(context);
  if (!source) {
    return std::unexpected(std::move(source.error()));
  }
  if (auto played = play_samples(**source, move_tone_samples(tone.frequency, tone.pace), tone.place); !played) {
    return std::unexpected(std::move(played.error()));
  }
  return source;
}

void skip(const AudioSource& source, std::int64_t frames) {
  const AudioContext::Record& record = source.context().record();
  make_current(source.context());
  record.api().alSourcei(source.name(), AL_SAMPLE_OFFSET,
                         static_cast<ALint>(frames_at_rate(frames, record.extensions().frequency, BUFFER_RATE)));
}

bool device_lost(const AudioContext& context) {
  const AudioContext::Record& record = context.record();
  const std::optional<ALCenum>& connected_property = record.extensions().connected;
  if (!connected_property) {
    return false;
  }
  ALCint connected = ALC_TRUE;
  record.api().alcGetIntegerv(record.device(), *connected_property, 1, &connected);
  return connected == ALC_FALSE;
}

}  // namespace hanoi
