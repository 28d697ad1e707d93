/*
 * Spreads the mixing of segments over worker threads while handing them back in the order given. A
 * segment is owned by the in-flight queue throughout; workers see it only as a plain pointer,
 * taken from the waiting queue and put on the done list once mixed. One lock guards these three
 * lists, but the mixing runs outside it. Failures travel inside the segment, so whoever takes it
 * back must look there.
 */
#include "audio/mix_ahead.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "audio/internal/context_record.hpp"
#include "audio/internal/loopback_audio.hpp"
#include "audio/playback.hpp"
#include "stop.hpp"

namespace hanoi {

namespace {

// How often a wait for a segment looks for a stop request, which wakes no
// condition variable.
constexpr std::chrono::milliseconds STOP_LOOK{5};

}  // namespace

MixAhead::MixAhead(AudioContext loopback, std::int32_t rate, Hrtf hrtf, std::uint32_t volume,
                   std::optional<SampleEncoder> encoder, std::uint32_t threads)
    : loopback_(std::move(loopback)), rate_(rate), hrtf_(hrtf), volume_(volume), encoder_(std::move(encoder)) {
  // As many threads as the system gives, where it gives fewer than asked;
  // the file is the same on any number.
  for (std::uint32_t i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { mix_segments(); });
    } catch (const std::system_error&) {
      // Throwing is possible only while no thread runs; with some made, the object is kept and its
      // destructor joins them.
      if (threads_.empty()) {
        throw;
      }
      break;
    }
  }
}

MixAhead::~MixAhead() {
  {
    // The flag is atomic because the mixing loops read it without the lock. It is still set under
    // the lock, or a worker that had just found nothing to do could go to sleep after the
    // notification and never be joined.
    const std::scoped_lock locked(lock_);
    closing_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

void MixAhead::hand_over(std::unique_ptr<Segment> segment) {
  {
    const std::scoped_lock locked(lock_);
    // The pointer is taken before the move, which leaves the argument empty. It stays valid as the
    // queue changes, since only the owning pointer moves.
    waiting_.push_back(segment.get());
    in_flight_.push_back(std::move(segment));
  }
  work_.notify_one();
}

std::unique_ptr<Segment> MixAhead::take_mixed(bool wait) {
  std::unique_lock locked(lock_);
  if (in_flight_.empty()) {
    return nullptr;
  }
  const Segment* oldest = in_flight_.front().get();
  // Segments may finish out of order: if B is done before A, B stays on the list until A has been
  // taken.
  const auto is_mixed = [&] { return std::ranges::find(done_, oldest) != done_.end(); };
  while (!is_mixed()) {
    // Looked at only after the done list, so a segment that is already mixed is given back even
    // when a stop was requested.
    if (!wait || stop_requested()) {
      return nullptr;
    }
    mixed_.wait_for(locked, STOP_LOOK);
  }
  // The entry must go with the segment: a later one allocated at the same address would otherwise
  // pass for mixed at once.
  std::erase(done_, oldest);
  auto taken = std::move(in_flight_.front());
  in_flight_.pop_front();
  return taken;
}

void MixAhead::mix_segments() {
  // A block of the mix on its way to the encoder.
  std::vector<float> block(encoder_ ? MIX_BLOCK_FRAMES * static_cast<std::size_t>(FILE_CHANNELS) : 0);
  for (;;) {
    Segment* segment = nullptr;
    {
      std::unique_lock locked(lock_);
      work_.wait(locked, [&] { return closing_ || !waiting_.empty(); });
      // Closing goes before waiting work, so segments not yet begun are dropped unmixed.
      if (closing_) {
        return;
      }
      segment = waiting_.front();
      waiting_.pop_front();
    }
    // Needs no lock: take_mixed does not release a segment before it is on the done list, so this
    // thread has it to itself.
    mix(*segment, block);
    {
      const std::scoped_lock locked(lock_);
      done_.push_back(segment);
    }
    mixed_.notify_all();
  }
}

namespace {

// Where a segment's frames go: into its floats, as long as its waits or
// longer where it had more before; or, where the threads encode, block by
// block through an encoding into its bytes.
std::expected<std::optional<SampleEncoder::Encoding>, AudioError> prepare(Segment& segment,
                                                                          const std::optional<SampleEncoder>& encoder) {
  if (!encoder) {
    const auto samples = static_cast<std::size_t>(segment.frames) * static_cast<std::size_t>(FILE_CHANNELS);
    // Only ever grows, so a buffer from earlier use keeps its length and the frame count, not the
    // vector's size, tells what is valid.
    if (segment.mixed.size() < samples) {
      segment.mixed.resize(samples);
    }
    return std::nullopt;
  }
  auto begun = encoder->begin(segment.encoded, static_cast<std::size_t>(segment.frames));
  if (!begun) {
    return std::unexpected(std::move(begun.error()));
  }
  segment.frame_bytes = encoder->frame_bytes();
  return std::optional(std::move(*begun));
}

}  // namespace

std::expected<void, AudioError> MixAhead::mix_wait(const AudioContext& audio, std::uint64_t frames, Segment& segment,
                                                   std::size_t& into, std::vector<float>& block,
                                                   std::optional<SampleEncoder::Encoding>& encoding) const {
  const AudioContext::Record& record = audio.record();
  // A wait of 20000 frames is mixed as 8192, 8192 and 3616. On closing, the loop ends early and
  // still reports success, with the rest unmixed.
  for (std::uint64_t left = frames; left > 0 && !closing_;) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, MIX_BLOCK_FRAMES));
    // Without an encoding the device writes straight into the segment, so its waits together must
    // not exceed the frames that prepare made room for.
    float* mixed = encoding ? block.data() : &segment.mixed[into];
    record.render_samples()(record.device(), mixed, static_cast<ALCsizei>(count));
    if (encoding) {
      if (auto encoded = encoding->write(mixed, count); !encoded) {
        return encoded;
      }
    }
    // Counts samples, not frames, and carries on from one wait to the next.
    into += count * static_cast<std::size_t>(FILE_CHANNELS);
    left -= count;
  }
  return {};
}

void MixAhead::mix(Segment& segment, std::vector<float>& block) const {
  auto audio = open_loopback_beside(loopback_, SampleType::Float, rate_, hrtf_);
  if (!audio) {
    segment.failure = std::move(audio.error());
    return;
  }
  if (auto set = set_volume(*audio, volume_); !set) {
    segment.failure = std::move(set.error());
    return;
  }
  auto encoding = prepare(segment, encoder_);
  if (!encoding) {
    segment.failure = std::move(encoding.error());
    return;
  }
  // The source below is declared after the device's audio, so it is released first on every
  // return.
  std::size_t into = 0;
  // The tone that sounds, until the next starts.
  std::unique_ptr<AudioSource> sounding;
  for (std::size_t step = 0; step < segment.steps.size() && !closing_; ++step) {
    if (const auto* tone = std::get_if<Tone>(&segment.steps[step])) {
      // The old tone goes before the new one starts, so the two never sound together. No frames
      // are mixed between the steps, so the change falls exactly where the last wait ended.
      sounding.reset();
      auto started = start_tone(*audio, *tone);
      if (!started) {
        segment.failed_step = step;
        segment.failure = std::move(started.error());
        return;
      }
      sounding = std::move(*started);
    } else if (const auto* wait = std::get_if<MixStep>(&segment.steps[step])) {
      // The dereferenced encoding may itself be empty, which is the case of plain floats. A
      // failure here sets no failed step, which is kept for tones.
      if (auto mixed = mix_wait(*audio, wait->frames, segment, into, block, *encoding); !mixed) {
        segment.failure = std::move(mixed.error());
        return;
      }
    }
  }
}

}  // namespace hanoi
