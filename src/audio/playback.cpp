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
#include "audio/listener.hpp"
#include "pace.hpp"
#include "stop.hpp"
#include "tones.hpp"

namespace hanoi {

namespace {

// The OpenAL buffer of one tone, deleted when it goes. Every buffer and
// source lives within a tone's play, or in its record as the sounding tone,
// which the record deletes first: the record outlives them.
class AudioBuffer {
 public:
  AudioBuffer(const AudioContext::Record& record, ALuint name) : record_(&record), name_(name) {}
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;
  AudioBuffer(AudioBuffer&&) = delete;
  AudioBuffer& operator=(AudioBuffer&&) = delete;
  ~AudioBuffer() {
    make_current(*record_);
    record_->api().alDeleteBuffers(1, &name_);
  }

  [[nodiscard]] const AudioContext::Record& record() const { return *record_; }
  [[nodiscard]] ALuint name() const { return name_; }

 private:
  const AudioContext::Record* record_;
  ALuint name_;
};

// The OpenAL source of one tone, deleted when it goes, and with it the only
// reference to its buffer, so a buffer never goes while a source has it.
class AudioSource {
 public:
  AudioSource(const AudioContext::Record& record, ALuint name) : record_(&record), name_(name) {}
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;
  AudioSource(AudioSource&&) = delete;
  AudioSource& operator=(AudioSource&&) = delete;
  ~AudioSource() {
    make_current(*record_);
    record_->api().alDeleteSources(1, &name_);
  }

  [[nodiscard]] const AudioContext::Record& record() const { return *record_; }
  [[nodiscard]] ALuint name() const { return name_; }
  void hold(std::shared_ptr<const AudioBuffer> buffer) {
    buffer_.reset();
    buffer_ = std::move(buffer);
  }

 private:
  std::shared_ptr<const AudioBuffer> buffer_;  // declared first, released last
  const AudioContext::Record* record_;
  ALuint name_;
};

static_assert(!std::is_copy_constructible_v<AudioBuffer> && !std::is_move_constructible_v<AudioBuffer>);
static_assert(!std::is_copy_constructible_v<AudioSource> && !std::is_move_constructible_v<AudioSource>);

}  // namespace

// A tone that plays on its beat ends up to a mix and its silence after its
// gap, as the device mixes: its source stays until the next tone has sounded
// for its length, by when the device has long mixed it whole, so that no
// move waits for the mix of the tone before.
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
  auto source = name != 0 ? std::make_unique<AudioSource>(context.record(), name) : nullptr;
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
  auto buffer = std::make_shared<const AudioBuffer>(context.record(), name);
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
  if (buffer->record().device() != source.record().device()) {
    return std::unexpected(AudioError{AudioErrorKind::ForeignDevice});
  }
  make_current(source.record());
  source.record().api().alSourcei(source.name(), AL_BUFFER, static_cast<ALint>(buffer->name()));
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

// Stands the source at `place`. Not tested for an AL error, as the other
// settings of a source are not: see play.
void place_source(const AudioSource& source, const Vector3& place) {
  make_current(source.record());
  source.record().api().alSource3f(source.name(), AL_POSITION, place[0], place[1], place[2]);
}

// Not tested for an AL error, like the attachment before it and the deletes:
// an error they raise stays pending and is reported by the next tone's test
// after alGenSources, so one test per tone's creation covers them all.
void play(const AudioSource& source) {
  make_current(source.record());
  source.record().api().alSourcePlay(source.name());
}

// A tone placed on its beat.
struct OnBeat {
  std::uint64_t beat_ms;     // the run's clock at its beat
  std::int64_t mix_start;    // the frame of the mix that its source was to start in
  std::int64_t silence;      // frames of the device ahead of its samples
  std::int64_t tone_frames;  // its samples, in the device's frames
};

// Puts as much silence ahead of the tone's `samples` as moves them from the
// mix that the source will start in onto their beat of `grid`, and moves the
// grid on by the tone's `period`. The clock is read as late as can be, right
// before the upload and the play; a mix that comes in between is made up for
// once the tone plays (start_on_beat).
OnBeat place_on_beat(const AudioContext::Record& record, BeatGrid& grid, RunClock& clock,
                     std::vector<std::int16_t>& samples, std::uint32_t period) {
  const std::int32_t rate = record.extensions().frequency;
  const std::int64_t mix_start = record.frames_mixed();
  const TonePlacement placed = grid.place(mix_start, clock.now());
  grid.move_on(period);
  if (placed.grid_fixed) {
    clock.keep_real_time();
  }
  const auto tone_frames = frames_at_rate(static_cast<std::int64_t>(samples.size()), BUFFER_RATE, rate);
  const auto silence = static_cast<std::size_t>(frames_at_rate(placed.silence, rate, BUFFER_RATE));
  samples.insert(samples.begin(), silence, 0);
  return {placed.beat_ms, mix_start, placed.silence, tone_frames};
}

// Moves the playing source on by `frames` of the device, from its start.
void skip(const AudioSource& source, std::int64_t frames) {
  const std::int32_t rate = source.record().extensions().frequency;
  make_current(source.record());
  source.record().api().alSourcei(source.name(), AL_SAMPLE_OFFSET,
                                  static_cast<ALint>(frames_at_rate(frames, rate, BUFFER_RATE)));
}

// Keeps a tone that has just been played on its beat, and gives the frame at
// which it ends. A mix that the device made between the clock's reading and
// the play, or was making as the clock was read (the play waits for it),
// starts the source a mix late: it is moved on by as many frames as the
// device has mixed since the reading, so that its silence is that much
// shorter, and the clock is read again, as often as a mix comes in between.
// It is moved on by its silence at most: a tone whose beat has passed starts
// with its first sample.
std::int64_t start_on_beat(const AudioSource& source, const OnBeat& on_beat) {
  std::int64_t skipped = 0;
  for (;;) {
    const std::int64_t mixed = source.record().frames_mixed();
    const std::int64_t late = std::min(mixed - on_beat.mix_start, on_beat.silence);
    if (late <= skipped) {
      return std::max(on_beat.mix_start + on_beat.silence, mixed) + on_beat.tone_frames;
    }
    skip(source, late);
    skipped = late;
  }
}

// Waits until the device has mixed up to frame `end`, as its clock says, so
// that a tone is not deleted before it was all heard. The device mixes a
// whole mix at a time when its thread comes to it, so the wait is for the
// frames still to come, and again until the clock shows them; a device behind
// the run takes that much longer, up to two mixes more than those frames, and
// one whose clock stands still no longer. A wait that ends the run ends the
// tone as the others do.
void wait_until_mixed(const AudioContext::Record& record, RunClock& clock, std::int64_t end) {
  const std::int32_t rate = record.extensions().frequency;
  std::int64_t mixed = record.frames_mixed();
  const std::uint32_t longest =
      milliseconds_of_frames(end - mixed + 2 * update_frames(rate, record.extensions().refresh), rate);
  for (std::uint32_t waited = 0; mixed < end && waited < longest; mixed = record.frames_mixed()) {
    const std::uint32_t wait = milliseconds_of_frames(end - mixed, rate);
    if (!clock.wait_for(wait)) {
      return;
    }
    waited += wait;
  }
}

// Deletes the last tone's source and buffer, once the device has mixed it
// whole.
void release_sounding_tone(const AudioContext::Record& record, RunClock& clock) {
  std::shared_ptr<SoundingTone>& sounding = record.sounding();
  if (sounding) {
    wait_until_mixed(record, clock, sounding->end);
    sounding.reset();
  }
}

}  // namespace

std::expected<void, AudioError> play_tone(RunOutput& output, float frequency, std::uint32_t duration) {
  const AudioContext& context = output.audio();
  RunClock& clock = output.clock();
  const AudioContext::Record& record = context.record();
  auto source = create_source(context);
  if (!source) {
    return std::unexpected(std::move(source.error()));
  }
  std::vector<std::int16_t> samples = tone_samples(frequency, duration);
  BeatGrid* const grid = record.beat_grid();
  std::optional<OnBeat> on_beat;
  if (grid != nullptr) {
    on_beat = place_on_beat(record, *grid, clock, samples, duration + gap_after(duration));
  }
  auto buffer = create_buffer(context, std::move(samples), BUFFER_RATE);
  if (!buffer) {
    return std::unexpected(std::move(buffer.error()));
  }
  if (auto attached = attach_buffer(**source, std::move(*buffer)); !attached) {
    return attached;
  }
  if (const auto place = output.announced_tone_place()) {
    place_source(**source, *place);
  }
  play(**source);
  const std::int64_t tone_end = on_beat ? start_on_beat(**source, *on_beat) : 0;
  // Plain waits, not a poll of the source's state: the tone is known to last
  // `duration`. A wait that ends the run ends the tone early, and the source
  // and the buffer go at once; the caller learns why from the clock. On a
  // beat they count from the beat, so that a wait for the tone before to be
  // mixed does not put off this one's end.
  const std::uint64_t start = on_beat ? on_beat->beat_ms : clock.now();
  if (!output.tone_starts_at(start) || !clock.wait_until(start + duration)) {
    return {};
  }
  note_output_latency(record);
  release_sounding_tone(record, clock);
  if (!clock.wait_until(start + duration + gap_after(duration))) {
    return {};
  }
  if (device_lost(record)) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  if (on_beat) {
    record.sounding() = std::make_shared<SoundingTone>(SoundingTone{std::move(*source), tone_end});
  }
  return {};
}

void wait_for_play_out(const AudioContext& context, RunClock& clock) {
  release_sounding_tone(context.record(), clock);
  const auto latency = context.record().output_latency();
  if (!latency) {
    return;
  }
  const std::chrono::nanoseconds bounded = std::min<std::chrono::nanoseconds>(*latency, MAX_PLAY_OUT);
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(bounded);
  static_cast<void>(sleep_unless_stopped(static_cast<std::uint32_t>(wait.count())));
}

}  // namespace hanoi
