// A render's moves mixed ahead of the file on several threads: the run cut at
// move onsets into segments, each mixed on a fresh loopback device of its own,
// and handed back in the order they were given. A segment that begins at a
// move's onset mixes on a fresh device just as the same moves do on the
// device that mixed all the moves before them, so the file is the same
// whatever the number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/sound_file.hpp"
#include "tones.hpp"

namespace hanoi {

// Frames mixed at most at a time, which set the memory of a render that mixes
// as it goes whatever its length: more than a tone or a gap, so that each
// wait of the run is one mix. The calls' boundaries are part of the mix:
// every render mixes in these blocks, from each wait's start.
inline constexpr std::size_t MIX_BLOCK_FRAMES = 8192;

// What a segment is made of, in the run's order: a move's line, which only
// the writer of the file uses; a tone's start; and a wait of the run, whose
// frames are mixed, up to `until_ms` on the run's clock.
struct LineStep {
  std::string text;
};
struct MixStep {
  std::uint64_t frames;
  std::uint64_t until_ms;
};
using SegmentStep = std::variant<LineStep, Tone, MixStep>;

// The moves of one segment and, once it is mixed, their frames.
struct Segment {
  std::vector<SegmentStep> steps;
  std::uint32_t moves = 0;
  std::uint64_t frames = 0;  // of all its waits

  // The stereo float frames of its waits, one after the other, and
  // perhaps more after them; or, where the threads encode the file's
  // samples, those frames encoded, each of `frame_bytes`.
  std::vector<float> mixed;
  std::vector<std::byte> encoded;
  std::size_t frame_bytes = 0;
  // The step of the tone that could not start, and why; mixing ends there.
  std::optional<std::size_t> failed_step;
  std::optional<AudioError> failure;
};

class MixAhead {
 public:
  // `threads` threads that mix segments on loopback devices beside
  // `loopback`, at `rate` with HRTF as `hrtf` asks and the level `volume`
  // (set_volume), in floats, and encode them with `encoder` where there is
  // one; fewer where the system makes no more. Throws std::system_error where
  // it makes none.
  MixAhead(AudioContext loopback, std::int32_t rate, Hrtf hrtf, std::uint32_t volume,
           std::optional<SampleEncoder> encoder, std::uint32_t threads);
  MixAhead(const MixAhead&) = delete;
  MixAhead& operator=(const MixAhead&) = delete;
  MixAhead(MixAhead&&) = delete;
  MixAhead& operator=(MixAhead&&) = delete;
  // Stops the threads between two blocks of their mixes, and waits for them.
  ~MixAhead();

  // Has `segment` mixed after those handed over before it.
  void hand_over(std::unique_ptr<Segment> segment);

  // The segments handed over and not yet taken back.
  [[nodiscard]] std::size_t in_flight() const { return in_flight_.size(); }

  // The threads that mix, which the system may have made fewer than asked.
  [[nodiscard]] std::size_t threads() const { return threads_.size(); }

  // The oldest segment handed over, once it is mixed: waiting for it where
  // `wait` says so, until a stop request comes, and otherwise only where it
  // is mixed already. None where it is not.
  [[nodiscard]] std::unique_ptr<Segment> take_mixed(bool wait);

 private:
  void mix_segments();
  // Mixes `segment`, with `block` for the frames on their way to the encoder.
  void mix(Segment& segment, std::vector<float>& block) const;
  // Mixes the `frames` of one wait on `audio` into `segment`, from its
  // sample `into` on, which it moves on, or through `encoding`, by way of
  // `block`, where there is one.
  [[nodiscard]] std::expected<void, AudioError> mix_wait(const AudioContext& audio, std::uint64_t frames,
                                                         Segment& segment, std::size_t& into,
                                                         std::vector<float>& block,
                                                         std::optional<SampleEncoder::Encoding>& encoding) const;

  AudioContext loopback_;
  std::int32_t rate_;
  Hrtf hrtf_;
  std::uint32_t volume_;
  std::optional<SampleEncoder> encoder_;
  std::deque<Segment*> waiting_;  // handed over, for a thread to take
  std::deque<std::unique_ptr<Segment>> in_flight_;  // handed over, in order
  std::vector<const Segment*> done_;  // mixed, not yet taken back
  std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable mixed_;
  std::atomic<bool> closing_ = false;
  std::vector<std::thread> threads_;  // last: they go first
};

}  // namespace hanoi
