#include "audio/live_output.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "audio/live_timing.hpp"
#include "audio/playback.hpp"
#include "stop.hpp"
#include "waits.hpp"

namespace hanoi {

namespace {

// The tone that plays: its source, its start on the run's clock and its pace,
// and where it plays on a beat, the frame of the device at which it ends.
struct PlayingTone {
  std::unique_ptr<AudioSource> source;
  std::uint64_t start;
  Pace pace;
  std::optional<std::int64_t> end_on_beat;
};

// A tone that plays on its beat ends up to a mix and its silence after its
// gap, as the device mixes: its source stays until the next tone has sounded
// for its length, by when the device has long mixed it whole, so that no move
// waits for the mix of the tone before.
struct SoundingTone {
  std::unique_ptr<AudioSource> source;
  std::int64_t end;  // the frame of the device at which it ends
};

class LiveOutput final : public RunOutput {
 public:
  // A handle of the timing's own, beside the output's.
  explicit LiveOutput(AudioContext audio) : audio_(std::move(audio)), timing_(audio_) {}

  [[nodiscard]] const std::optional<HrtfRefusal>& hrtf_refusal() const override { return audio_.hrtf_refusal(); }
  void wait_until_playing(const std::function<void(StartWait)>& report) override {
    timing_.wait_until_playing(report);
  }
  [[nodiscard]] std::expected<void, AudioError> play(const Tone& tone) override;
  [[nodiscard]] std::expected<void, AudioError> wait_for_next_beat() override;
  [[nodiscard]] std::optional<RunOutcome> must_end() const override {
    return stop_requested() ? std::optional(RunOutcome::Stopped) : std::nullopt;
  }
  [[nodiscard]] RunEnd finish(RunOutcome outcome) override;
  void start_beat_afresh() override { timing_.start_beat_afresh(clock_); }

 private:
  // Deletes the last tone's source and buffer, once the device has mixed it
  // whole.
  void release_sounding_tone();
  void wait_for_play_out();

  // Declared first, released last: what plays on it goes before it.
  AudioContext audio_;
  LiveClock clock_;
  LiveTiming timing_;
  std::optional<PlayingTone> playing_;
  std::optional<SoundingTone> sounding_;
};

std::expected<void, AudioError> LiveOutput::play(const Tone& tone) {
  auto source = create_source(audio_);
  if (!source) {
    return std::unexpected(std::move(source.error()));
  }
  std::vector<std::int16_t> samples = move_tone_samples(tone.frequency, tone.pace);
  const std::optional<OnBeat> on_beat = timing_.place(samples.size(), BUFFER_RATE, clock_, tone.pace.move_ms);
  if (on_beat) {
    samples.insert(samples.begin(), on_beat->silent_samples, 0);
  }
  if (auto played = play_samples(**source, std::move(samples), tone.place); !played) {
    return played;
  }
  std::optional<std::int64_t> end_on_beat;
  if (on_beat) {
    end_on_beat = timing_.start_on_beat(*on_beat, [&source](std::int64_t frames) { skip(**source, frames); });
  }
  // On a beat the waits count from the beat, so that a wait for the tone
  // before to be mixed does not put off this one's end. A wait that ends the
  // run ends the tone, and its source and buffer go at once.
  const std::uint64_t start = on_beat ? on_beat->beat_ms : clock_.now();
  if (tell_tone_start(clock_, tone.move, start)) {
    playing_ = PlayingTone{std::move(*source), start, tone.pace, end_on_beat};
  }
  return {};
}

std::expected<void, AudioError> LiveOutput::wait_for_next_beat() {
  if (!playing_) {
    return {};
  }
  // Plain waits, not a poll of the source's state: the tone is known to last
  // its share of the move.
  PlayingTone tone = std::move(*playing_);
  playing_.reset();
  const bool goes_on = pass_move(clock_, tone.start, tone.pace, [this] {
    timing_.note_latency();
    release_sounding_tone();
  });
  if (!goes_on) {
    return {};
  }
  // An output that has stopped playing is as good as lost.
  if (device_lost(audio_) || timing_.stopped_playing()) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  if (tone.end_on_beat) {
    sounding_ = SoundingTone{std::move(tone.source), *tone.end_on_beat};
  }
  return {};
}

void LiveOutput::release_sounding_tone() {
  if (sounding_) {
    timing_.wait_until_mixed(clock_, sounding_->end);
    sounding_.reset();
  }
}

void LiveOutput::wait_for_play_out() {
  release_sounding_tone();
  const auto latency = timing_.longest_latency();
  if (!latency) {
    return;
  }
  const std::chrono::nanoseconds bounded = std::min<std::chrono::nanoseconds>(*latency, MAX_PLAY_OUT);
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(bounded);
  static_cast<void>(sleep_unless_stopped(static_cast<std::uint32_t>(wait.count())));
}

RunEnd LiveOutput::finish(RunOutcome outcome) {
  // The release is left unanswered: a sound server that has frozen would
  // hold it, and the stop's first deadline is to end it there.
  if (outcome == RunOutcome::Complete) {
    wait_for_play_out();
  }
  return {.outcome = outcome, .output_stopped = timing_.stopped_playing()};
}

}  // namespace

std::expected<std::unique_ptr<RunOutput>, OutputFailure> open_live_output(const DeviceLineWriter& write_line,
                                                                           const std::optional<std::string>& device,
                                                                           SoundStage stage) {
  auto audio = open_audio(write_line, device, hrtf_of(stage));
  if (!audio) {
    return std::unexpected(OutputFailure{OutputFailure::Kind::Audio, std::move(audio.error())});
  }
  if (auto set = set_volume(*audio, stage.volume); !set) {
    return std::unexpected(OutputFailure{OutputFailure::Kind::Audio, std::move(set.error())});
  }
  // The run's sleeps are on this thread, OpenAL's threads made.
  wake_on_time();
  return std::make_unique<LiveOutput>(std::move(*audio));
}

}  // namespace hanoi
