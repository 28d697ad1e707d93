#include "audio/output.hpp"

#include <utility>

#include "audio/internal/loopback_audio.hpp"
#include "audio/playback.hpp"
#include "audio/render.hpp"
#include "audio/sound_file.hpp"
#include "pace.hpp"
#include "stop.hpp"

namespace hanoi {

namespace {

// The length of a run of `moves` moves on its clock, as much as 64 bits count.
std::uint64_t run_milliseconds(std::uint64_t moves) {
  return moves > UINT64_MAX / MOVE_MS ? UINT64_MAX : moves * MOVE_MS;
}

std::unexpected<OutputFailure> failure(OutputFailure::Kind kind, AudioError error) {
  return std::unexpected(OutputFailure{kind, std::move(error)});
}

// Completes the render's file, unless its frames could not all be written;
// why not, where not.
RunEnd complete(Render& render) {
  if (render.failure()) {
    return {RunOutcome::FileFailed, render.failure()};
  }
  if (auto finished = render.finish(); !finished) {
    return {RunOutcome::FileFailed, std::move(finished.error())};
  }
  return {RunOutcome::Complete};
}

}  // namespace

RunOutput::RunOutput(AudioContext audio) : audio_(std::move(audio)) {}

RunOutput::RunOutput(AudioContext audio, std::unique_ptr<Render> render)
    : audio_(std::move(audio)), render_(std::move(render)), clock_(*render_) {}

RunOutput::RunOutput(RunOutput&&) noexcept = default;

RunOutput::~RunOutput() = default;

RunEnd RunOutput::finish(RunOutcome outcome) {
  if (!render_) {
    if (outcome == RunOutcome::Complete) {
      wait_for_play_out(audio_);
    }
    begin_release();
    return {outcome};
  }
  // Completing the file belongs to the release, and has its time.
  begin_release();
  switch (outcome) {
    case RunOutcome::Complete: return complete(*render_);
    case RunOutcome::Stopped: {
      const RunEnd completed = complete(*render_);
      return completed.outcome == RunOutcome::Complete ? RunEnd{RunOutcome::Stopped} : completed;
    }
    case RunOutcome::FileFailed: return {outcome, render_->failure()};
    // A tone or a line that failed leaves the file out.
    case RunOutcome::ToneFailed:
    case RunOutcome::OutputFailed: break;
  }
  return {outcome};
}

std::expected<RunOutput, OutputFailure> open_live_output(const DeviceLineWriter& write_line) {
  auto audio = open_audio(write_line);
  if (!audio) {
    return failure(OutputFailure::Kind::Audio, std::move(audio.error()));
  }
  // The run's sleeps are on this thread, OpenAL's threads made.
  wake_on_time();
  return RunOutput(std::move(*audio));
}

std::expected<RunOutput, OutputFailure> open_render_output(const std::string& path, std::uint64_t moves,
                                                           const DeviceLineWriter& write_line) {
  const auto library = SoundLibrary::load();
  if (!library) {
    return failure(OutputFailure::Kind::SoundLibrary, std::move(library.error()));
  }
  const auto format = library->format_for(path, run_milliseconds(moves));
  if (!format) {
    return std::unexpected(OutputFailure{OutputFailure::Kind::Format, AudioError{AudioErrorKind::FileFailure},
                                         library->writable_extensions()});
  }
  // The file first, so that a folder that cannot be written is said before
  // any device line; it goes again on every way out until it is finished.
  auto file = library->create(path, *format);
  if (!file) {
    return failure(OutputFailure::Kind::File, std::move(file.error()));
  }
  auto audio = open_loopback_audio(write_line, format->samples, format->rate);
  if (!audio) {
    return failure(OutputFailure::Kind::Audio, std::move(audio.error()));
  }
  auto render = std::make_unique<Render>(*audio, *format, std::move(*file), moves, MOVE_MS);
  return RunOutput(std::move(*audio), std::move(render));
}

}  // namespace hanoi
