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

// The frames that the device has mixed so far, as its clock says: a source
// played now starts at the next one, the first of the next mix.
std::int64_t frames_mixed(const AudioContext::Record& record) {
  ALCint64SOFT clock = 0;
  record.extensions().get_integer64(record.device(), ALC_DEVICE_CLOCK_SOFT, 1, &clock);
  return frames_of_clock(clock, record.extensions().frequency);
}

// A tone placed on its beat.
struct OnBeat {
  std::uint64_t beat_ms;      // the run's clock at its beat
  std::int64_t tone_length;  // from the start of its mix to its end, in the device's frames
};

// Puts as much silence ahead of the tone's `samples` as moves them from the
// mix that the source will start in onto their beat of `grid`, and moves the
// grid on by the tone's `period`. The clock is read as late as can be, right
// before the upload and the play: a mix that comes in between starts the tone
// a mix late.
OnBeat place_on_beat(const AudioContext::Record& record, BeatGrid& grid, RunClock& clock,
                     std::vector<std::int16_t>& samples, std::uint32_t period) {
  const std::int32_t rate = record.extensions().frequency;
  const TonePlacement placed = grid.place(frames_mixed(record), clock.now());
  grid.move_on(period);
  if (placed.grid_fixed) {
    clock.keep_real_time();
  }
  const auto tone_frames = frames_at_rate(static_cast<std::int64_t>(samples.size()), BUFFER_RATE, rate);
  const auto silence = static_cast<std::size_t>(frames_at_rate(placed.silence, rate, BUFFER_RATE));
  samples.insert(samples.begin(), silence, 0);
  return {placed.beat_ms, placed.silence + tone_frames};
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
  std::int64_t mixed = frames_mixed(record);
  const std::uint32_t longest =
      milliseconds_of_frames(end - mixed + 2 * update_frames(rate, record.extensions().refresh), rate);
  for (std::uint32_t waited = 0; mixed < end && waited < longest; mixed = frames_mixed(record)) {
    const std::uint32_t wait = milliseconds_of_frames(end - mixed, rate);
    if (!clock.wait_for(wait)) {
      return;
    }
    waited += wait;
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
  // Read again at once: the mix that the tone did start in, should one have
  // come since the clock was read.
  const std::int64_t tone_end = on_beat ? frames_mixed(record) + on_beat->tone_length : 0;
  // Plain waits, not a poll of the source's state: the tone is known to last
  // `duration`. A wait that ends the run ends the tone early, and the source
  // and the buffer go at once; the caller learns why from the clock. On a
  // beat they count from the beat, so that a wait for the last tone to be
  // mixed does not put off the next one's.
  const std::uint64_t start = on_beat ? on_beat->beat_ms : clock.now();
  if (!output.tone_starts_at(start) || !clock.wait_until(start + duration)) {
    return {};
  }
  note_output_latency(record);
  if (!clock.wait_until(start + duration + gap_after(duration))) {
    return {};
  }
  if (device_lost(record)) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  if (on_beat) {
    wait_until_mixed(record, clock, tone_end);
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
