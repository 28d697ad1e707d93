#include "audio/render.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <variant>

#include "audio/internal/context_record.hpp"
#include "stop.hpp"

namespace hanoi {

namespace {

constexpr std::size_t BLOCK_SAMPLES = MIX_BLOCK_FRAMES * static_cast<std::size_t>(FILE_CHANNELS);

// The moves of a segment: enough that a fresh device for each, whose
// context clears megabytes, costs little beside its mix; few enough that the
// segments in flight, and the memory they take, are bounded by the threads
// rather than by the run. A segment in floats, for an encoder that
// compresses, takes twice the memory of one encoded in 16 bits.
constexpr std::uint32_t ENCODED_SEGMENT_MOVES = 48;
constexpr std::uint32_t FLOAT_SEGMENT_MOVES = 16;

// The segments in flight at once beyond one for each thread: one that
// waits for a thread, so that the threads seldom wait while the file is
// written.
constexpr std::size_t SEGMENTS_WAITING = 1;

// Whether a render may mix ahead on `threads` threads: floats from the
// device, which carry no dither from one segment's mix into the next, and a
// current context for each thread.
bool may_mix_ahead(const AudioContext& loopback, SampleType mixed, std::uint32_t threads) {
  return threads > 1 && mixed == SampleType::Float && loopback.record().openal().has_thread_contexts();
}

}  // namespace

Render::Render(AudioContext loopback, RenderMix mix, SoundFormat format, SoundSink sink,
               std::unique_ptr<RenderProgress> progress)
    : loopback_(std::move(loopback)), rate_(format.rate), sink_(std::move(sink)), progress_(std::move(progress)) {
  if (may_mix_ahead(loopback_, mix.mixed, mix.threads)) {
    // An encoding that compresses is left to the file, on this thread.
    auto encoder = sink_.encoder();
    segment_moves_ = encoder ? ENCODED_SEGMENT_MOVES : FLOAT_SEGMENT_MOVES;
    mix_ahead_ = std::make_unique<MixAhead>(loopback_, rate_, mix.hrtf, mix.volume, std::move(encoder), mix.threads);
    segment_ = fresh_segment();
    most_in_flight_ = mix_ahead_->threads() + SEGMENTS_WAITING;
  } else if (mix.mixed == SampleType::Int16) {
    int16_block_.resize(BLOCK_SAMPLES);
  } else {
    float_block_.resize(BLOCK_SAMPLES);
  }
}

// The threads stop before the segments and the device go.
Render::~Render() { mix_ahead_.reset(); }

template <typename Sample>
std::expected<void, AudioError> Render::render_into(std::vector<Sample>& block, std::uint64_t frames) {
  const AudioContext::Record& record = loopback_.record();
  while (frames > 0) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, MIX_BLOCK_FRAMES));
    record.render_samples()(record.device(), block.data(), static_cast<ALCsizei>(count));
    if (auto written = sink_.write(block.data(), count); !written) {
      return written;
    }
    frames -= count;
  }
  return {};
}

void Render::fail(AudioError error) {
  failure_ = std::move(error);
  ended_ = RunOutcome::FileFailed;
  progress_->erase();
}

bool Render::pass(std::uint64_t from, std::uint64_t until) {
  if (ended_) {
    return false;
  }
  const std::uint64_t frames = frame_at(until, rate_) - frame_at(from, rate_);
  if (mix_ahead_) {
    segment_->steps.emplace_back(MixStep{frames, until});
    segment_->frames += frames;
    return true;
  }
  begun_ = begun_ || frames > 0;
  auto rendered = int16_block_.empty() ? render_into(float_block_, frames) : render_into(int16_block_, frames);
  if (!rendered) {
    fail(std::move(rendered.error()));
    return false;
  }
  progress_->show(until);
  return true;
}

std::optional<RunOutcome> Render::ended() const { return ended_; }

LineWriter Render::lines(LineWriter move_line, LineWriter failure_line) {
  if (!mix_ahead_) {
    return move_line;
  }
  move_line_ = std::move(move_line);
  failure_line_ = std::move(failure_line);
  return [this](std::string_view line) {
    // A segment begins at a move's onset.
    if (segment_->moves == segment_moves_) {
      hand_over_segment();
    }
    segment_->steps.emplace_back(LineStep{std::string(line)});
    ++segment_->moves;
    return Written::Out;
  };
}

void Render::hand_over_tone(const Tone& tone) { segment_->steps.emplace_back(tone); }

std::unique_ptr<Segment> Render::fresh_segment() {
  if (spare_segments_.empty()) {
    return std::make_unique<Segment>();
  }
  auto segment = std::move(spare_segments_.back());
  spare_segments_.pop_back();
  segment->steps.clear();
  segment->moves = 0;
  segment->frames = 0;
  segment->failed_step.reset();
  segment->failure.reset();
  segment->frame_bytes = 0;
  return segment;
}

void Render::hand_over_segment() {
  mix_ahead_->hand_over(std::exchange(segment_, fresh_segment()));
  write_mixed(false);
  while (!ended_ && mix_ahead_->in_flight() > most_in_flight_) {
    write_mixed(true);
  }
}

void Render::write_mixed(bool wait) {
  for (auto segment = mix_ahead_->take_mixed(wait); segment; segment = mix_ahead_->take_mixed(false)) {
    write_segment(*segment);
    spare_segments_.push_back(std::move(segment));
    if (ended_) {
      return;
    }
  }
  // A wait that a stop request cut short.
  if (wait && stop_requested()) {
    ended_ = RunOutcome::Stopped;
  }
}

// Each step as the run made it: a line, then its tone's frames, a stop
// request ending the writing before a line or after a wait, as it ends a
// render that mixes as it goes. Frames that the threads encoded go into the
// file in one write, at the segment's end or the writing's; floats go to the
// file's encoder as a render that mixes as it goes gives them, wait by wait
// in blocks of MIX_BLOCK_FRAMES, since what an encoder makes of them may
// depend on the blocks.
void Render::write_segment(const Segment& segment) {
  std::size_t taken = 0;
  for (std::size_t step = 0; step < segment.steps.size() && !ended_; ++step) {
    write_step(segment, step, taken);
  }
  if (segment.frame_bytes != 0 && taken > 0 && ended_ != RunOutcome::FileFailed) {
    if (auto out = sink_.write_encoded(std::span(segment.encoded).first(taken * segment.frame_bytes)); !out) {
      fail(std::move(out.error()));
    }
  }
}

void Render::write_step(const Segment& segment, std::size_t step, std::size_t& taken) {
  if (segment.failed_step == step && segment.failure) {
    ended_ = end_of(failure_line_(failed_tone_line(*segment.failure))).value_or(RunOutcome::ToneFailed);
    return;
  }
  if (const auto* line = std::get_if<LineStep>(&segment.steps[step])) {
    ended_ = stop_requested() ? RunOutcome::Stopped : end_of(move_line_(line->text));
    return;
  }
  const auto* wait = std::get_if<MixStep>(&segment.steps[step]);
  if (wait == nullptr) {
    return;
  }
  if (segment.failure && !segment.failed_step) {
    fail(*segment.failure);
    return;
  }
  const auto frames = static_cast<std::size_t>(wait->frames);
  if (segment.frame_bytes == 0) {
    if (auto out = write_floats(segment, taken, frames); !out) {
      fail(std::move(out.error()));
      return;
    }
  }
  taken += frames;
  begun_ = begun_ || frames > 0;
  progress_->show(wait->until_ms);
  if (stop_requested()) {
    ended_ = RunOutcome::Stopped;
  }
}

std::expected<void, AudioError> Render::write_floats(const Segment& segment, std::size_t from, std::size_t count) {
  while (count > 0) {
    const std::size_t block = std::min(count, MIX_BLOCK_FRAMES);
    if (auto written = sink_.write(&segment.mixed[from * static_cast<std::size_t>(FILE_CHANNELS)], block); !written) {
      return written;
    }
    from += block;
    count -= block;
  }
  return {};
}

RunOutcome Render::write_out(RunOutcome outcome) {
  if (mix_ahead_ && outcome == RunOutcome::Complete && !ended_) {
    if (!segment_->steps.empty()) {
      mix_ahead_->hand_over(std::exchange(segment_, fresh_segment()));
    }
    while (!ended_ && mix_ahead_->in_flight() > 0) {
      write_mixed(true);
    }
  }
  return ended_.value_or(outcome);
}

std::expected<void, AudioError> Render::finish() {
  progress_->erase();
  return sink_.finish();
}

}  // namespace hanoi
