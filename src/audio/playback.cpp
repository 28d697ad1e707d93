#include "audio/playback.hpp"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/beat_grid.hpp"
#include "audio/internal/context_record.hpp"
#include "audio/live_timing.hpp"
#include "audio/listener.hpp"
#include "audio/render.hpp"
#include "pace.hpp"
#include "tones.hpp"
#include "waits.hpp"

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

}  // namespace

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

// A tone that plays on its beat ends up to a mix and its silence after its
// gap, as the device mixes: its source stays, in the run's output, until the
// next tone has sounded for its length, by when the device has long mixed it
// whole, so that no move waits for the mix of the tone before.
struct SoundingTone {
  std::unique_ptr<AudioSource> source;
  std::int64_t end;  // the frame of the device at which it ends
};

namespace {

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
  source.context().record().api().alSourcei(source.name(), AL_BUFFER, static_cast<ALint>(buffer->name()));
  source.hold(std::move(buffer));
  return {};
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

// Moves the playing source on by `frames` of the device, from its start.
void skip(const AudioSource& source, std::int64_t frames) {
  const AudioContext::Record& record = source.context().record();
  make_current(source.context());
  record.api().alSourcei(source.name(), AL_SAMPLE_OFFSET,
                         static_cast<ALint>(frames_at_rate(frames, record.extensions().frequency, BUFFER_RATE)));
}

// Deletes the last tone's source and buffer, once the device has mixed it
// whole.
void release_sounding_tone(RunOutput& output, LiveTiming& timing) {
  std::shared_ptr<SoundingTone>& sounding = output.sounding_tone();
  if (sounding) {
    timing.wait_until_mixed(output.clock(), sounding->end);
    sounding.reset();
  }
}

// Gives `source` a buffer of `samples`, stands it at `place` where there is
// one, and plays it.
std::expected<void, AudioError> play_samples(AudioSource& source, std::vector<std::int16_t> samples,
                                             const std::optional<Vector3>& place) {
  auto buffer = create_buffer(source.context(), std::move(samples), BUFFER_RATE);
  if (!buffer) {
    return std::unexpected(std::move(buffer.error()));
  }
  if (auto attached = attach_buffer(source, std::move(*buffer)); !attached) {
    return attached;
  }
  if (place) {
    place_source(source, *place);
  }
  play(source);
  return {};
}

// A tone that is mixed ahead, on a device of its own: only the run's clock
// passes here.
void hand_over_tone(RunOutput& output, Render& render, float frequency, Pace pace) {
  RunClock& clock = output.clock();
  render.hand_over_tone({frequency, pace, output.announced_tone_place()});
  const std::uint64_t start = clock.now();
  if (clock.wait_until(start + pace.tone_ms())) {
    static_cast<void>(clock.wait_until(start + pace.move_ms));
  }
}

}  // namespace

std::expected<std::shared_ptr<AudioSource>, AudioError> start_tone(const AudioContext& context,
                                                                   const ToneToMix& tone) {
  auto source = create_source(context);
  if (!source) {
    return std::unexpected(std::move(source.error()));
  }
  if (auto played = play_samples(**source, move_tone_samples(tone.frequency, tone.pace), tone.place); !played) {
    return std::unexpected(std::move(played.error()));
  }
  return std::shared_ptr<AudioSource>(std::move(*source));
}

std::expected<void, AudioError> play_tone(RunOutput& output, float frequency, Pace pace) {
  if (Render* render = output.render_ahead()) {
    hand_over_tone(output, *render, frequency, pace);
    return {};
  }
  const AudioContext& context = output.audio();
  RunClock& clock = output.clock();
  LiveTiming* const timing = output.live_timing();
  auto source = create_source(context);
  if (!source) {
    return std::unexpected(std::move(source.error()));
  }
  std::vector<std::int16_t> samples = move_tone_samples(frequency, pace);
  const std::optional<OnBeat> on_beat =
      timing != nullptr ? timing->place(samples, BUFFER_RATE, clock, pace.move_ms) : std::nullopt;
  if (auto played = play_samples(**source, std::move(samples), output.announced_tone_place()); !played) {
    return played;
  }
  const std::int64_t tone_end =
      on_beat ? timing->start_on_beat(*on_beat, [&](std::int64_t frames) { skip(**source, frames); }) : 0;
  // Plain waits, not a poll of the source's state: the tone is known to last
  // its share of the move. A wait that ends the run ends the tone early, and the source
  // and the buffer go at once; the caller learns why from the clock. On a
  // beat they count from the beat, so that a wait for the tone before to be
  // mixed does not put off this one's end.
  const std::uint64_t start = on_beat ? on_beat->beat_ms : clock.now();
  if (!output.tone_starts_at(start) || !clock.wait_until(start + pace.tone_ms())) {
    return {};
  }
  if (timing != nullptr) {
    timing->note_latency();
    release_sounding_tone(output, *timing);
  }
  if (!clock.wait_until(start + pace.move_ms)) {
    return {};
  }
  // An output that has stopped playing is as good as lost.
  if (device_lost(context.record()) || (timing != nullptr && timing->stopped_playing())) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  if (on_beat) {
    output.sounding_tone() = std::make_shared<SoundingTone>(SoundingTone{std::move(*source), tone_end});
  }
  return {};
}

void wait_for_play_out(RunOutput& output) {
  LiveTiming* const timing = output.live_timing();
  if (timing == nullptr) {
    return;
  }
  release_sounding_tone(output, *timing);
  const auto latency = timing->longest_latency();
  if (!latency) {
    return;
  }
  const std::chrono::nanoseconds bounded = std::min<std::chrono::nanoseconds>(*latency, MAX_PLAY_OUT);
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(bounded);
  static_cast<void>(sleep_unless_stopped(static_cast<std::uint32_t>(wait.count())));
}

}  // namespace hanoi
