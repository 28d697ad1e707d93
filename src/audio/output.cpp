#include "audio/output.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "audio/internal/free_space.hpp"
#include "audio/internal/loopback_audio.hpp"
#include "audio/playback.hpp"
#include "audio/render.hpp"
#include "audio/sound_file.hpp"
#include "pace.hpp"
#include "stop.hpp"
#include "tower_moves.hpp"

namespace hanoi {

namespace {

// The length of a run of `moves` moves on its clock, as much as 64 bits count.
std::uint64_t run_milliseconds(std::uint64_t moves) {
  return moves > UINT64_MAX / MOVE_MS ? UINT64_MAX : moves * MOVE_MS;
}

std::unexpected<OutputFailure> failure(OutputFailure::Kind kind, AudioError error) {
  return std::unexpected(OutputFailure{kind, std::move(error)});
}

// Why a render cannot go into `path` at all, whatever its format: standard
// output, or a folder.
std::optional<OutputFailure::Kind> refusal_of_target(const std::string& path) {
  if (path == "-") {
    return OutputFailure::Kind::StandardOutput;
  }
  std::error_code unknown;
  if (path.ends_with('/') || std::filesystem::is_directory(path, unknown)) {
    return OutputFailure::Kind::Folder;
  }
  return std::nullopt;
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

// Whether the context of a run on `stage` asks its device for HRTF.
Hrtf hrtf_of(SoundStage stage) { return stage.hrtf ? Hrtf::Asked : Hrtf::DeviceDecides; }

}  // namespace

RunOutput::RunOutput(AudioContext audio, SoundStage stage) : audio_(std::move(audio)), stage_(stage) {}

RunOutput::RunOutput(AudioContext audio, LiveTiming timing, SoundStage stage)
    : audio_(std::move(audio)), stage_(stage), live_timing_(std::move(timing)) {}

RunOutput::RunOutput(AudioContext audio, std::unique_ptr<Render> render, SoundStage stage)
    : audio_(std::move(audio)), stage_(stage), render_(std::move(render)), clock_(*render_) {}

RunOutput::RunOutput(RunOutput&&) noexcept = default;

bool RunOutput::tone_starts_at(std::uint64_t start) {
  if (!tone_start_listener_ || !next_move_) {
    return true;
  }
  if (!clock_.wait_until(start)) {
    return false;
  }
  tone_start_listener_(*next_move_);
  return true;
}

void RunOutput::start_beat_afresh() {
  if (live_timing_) {
    live_timing_->start_beat_afresh(clock_);
  }
}

RunOutput::~RunOutput() = default;

std::optional<Vector3> RunOutput::announced_tone_place() const {
  if (!stage_.spatial || !next_move_) {
    return std::nullopt;
  }
  return peg_place(next_move_->to);
}

void RunOutput::wait_until_playing(const std::function<void(StartWait)>& report) {
  if (live_timing_) {
    live_timing_->wait_until_playing(report);
  }
}

RunEnd RunOutput::finish(RunOutcome outcome) {
  // A live output's release is left unanswered: a sound server that has
  // frozen would hold it, and the stop's first deadline is to end it there.
  if (!render_) {
    if (outcome == RunOutcome::Complete) {
      wait_for_play_out(*this);
    }
    return {.outcome = outcome, .output_stopped = live_timing_ && live_timing_->stopped_playing()};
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

std::expected<RunOutput, OutputFailure> open_live_output(const DeviceLineWriter& write_line,
                                                         const std::optional<std::string>& device, SoundStage stage) {
  auto audio = open_audio(write_line, device, hrtf_of(stage));
  if (!audio) {
    return failure(OutputFailure::Kind::Audio, std::move(audio.error()));
  }
  // The run's sleeps are on this thread, OpenAL's threads made.
  wake_on_time();
  LiveTiming timing(*audio);  // a handle of its own, before the output takes this one
  return RunOutput(std::move(*audio), std::move(timing), stage);
}

std::expected<RunOutput, OutputFailure> open_render_output(const std::string& path, std::uint32_t discs,
                                                           const DeviceLineWriter& write_line, SoundStage stage) {
  // What the file can never be, before anything is loaded.
  if (const auto refused = refusal_of_target(path)) {
    return std::unexpected(OutputFailure{*refused});
  }
  // libsndfile, and the format that the file's extension names.
  auto library = SoundLibrary::load();
  if (!library) {
    return failure(OutputFailure::Kind::SoundLibrary, std::move(library.error()));
  }
  const auto format = library->format_for(path, run_milliseconds(number_of_moves(discs)));
  if (!format) {
    return std::unexpected(
        OutputFailure{.kind = OutputFailure::Kind::Format, .writable_extensions = library->writable_extensions()});
  }
  // The room the file needs, where its format tells it.
  if (const auto free = free_space_for(path); free && format->sample_bytes && *format->sample_bytes > *free) {
    return std::unexpected(OutputFailure{
        .kind = OutputFailure::Kind::NoRoom, .needed_bytes = *format->sample_bytes, .free_bytes = *free});
  }
  // The file first, so that a folder that cannot be written is said before
  // any device line; it goes again on every way out until it is finished.
  auto file = library->create(path, *format);
  if (!file) {
    return failure(OutputFailure::Kind::File, std::move(file.error()));
  }
  // The loopback device that mixes the run into it.
  auto audio = open_loopback_audio(write_line, format->samples, format->rate, hrtf_of(stage));
  if (!audio) {
    return failure(OutputFailure::Kind::Audio, std::move(audio.error()));
  }
  auto render = std::make_unique<Render>(*audio, *format, std::move(*file), discs, MOVE_MS);
  return RunOutput(std::move(*audio), std::move(render), stage);
}

}  // namespace hanoi
