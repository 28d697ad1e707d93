#include "audio/render.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "audio/internal/context_record.hpp"

namespace hanoi {

namespace {

// Frames mixed and written at most at a time: 186 ms, the memory of a render
// whatever its length, and more than a tone or a gap, so that each wait of
// the run is one mix and one write.
constexpr std::size_t BLOCK_FRAMES = 8192;
constexpr std::size_t BLOCK_SAMPLES = BLOCK_FRAMES * static_cast<std::size_t>(FILE_CHANNELS);

}  // namespace

Render::Render(AudioContext loopback, SoundFormat format, SoundFile file, std::uint32_t discs, MoveRange range,
               std::uint32_t move_ms)
    : loopback_(std::move(loopback)), rate_(format.rate), file_(std::move(file)), progress_(discs, range, move_ms) {
  if (format.samples == SampleType::Int16) {
    int16_block_.resize(BLOCK_SAMPLES);
  } else {
    float_block_.resize(BLOCK_SAMPLES);
  }
}

template <typename Sample>
std::expected<void, AudioError> Render::render_into(std::vector<Sample>& block, std::uint64_t frames) {
  const AudioContext::Record& record = loopback_.record();
  while (frames > 0) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, BLOCK_FRAMES));
    record.render_samples()(record.device(), block.data(), static_cast<ALCsizei>(count));
    if (auto written = file_.write(block.data(), count); !written) {
      return written;
    }
    frames -= count;
  }
  return {};
}

bool Render::pass(std::uint64_t from, std::uint64_t until) {
  if (failure_) {
    return false;
  }
  const std::uint64_t frames = frame_at(until, rate_) - frame_at(from, rate_);
  auto rendered = int16_block_.empty() ? render_into(float_block_, frames) : render_into(int16_block_, frames);
  if (!rendered) {
    failure_ = std::move(rendered.error());
    progress_.erase();
    return false;
  }
  progress_.show(until);
  return true;
}

std::expected<void, AudioError> Render::finish() {
  progress_.erase();
  return file_.finish();
}

}  // namespace hanoi
