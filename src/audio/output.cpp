#include "audio/output.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "audio/internal/free_space.hpp"
#include "audio/internal/loopback_audio.hpp"
#include "audio/playback.hpp"
#include "audio/render.hpp"
#include "audio/sound_file.hpp"
#include "audio/sound_sink.hpp"
#include "audio/sound_stream.hpp"
#include "pace.hpp"
#include "stop.hpp"
#include "tower_moves.hpp"
#include "waits.hpp"

namespace hanoi {

namespace {

// The length of a render on its clock, as much as 64 bits count.
std::uint64_t run_milliseconds(const RenderedMoves& rendered) {
  const std::uint64_t moves = moves_in(rendered.discs, rendered.moves);
  const std::uint64_t move_ms = rendered.pace.move_ms;
  return moves > UINT64_MAX / move_ms ? UINT64_MAX : moves * move_ms;
}

std::unexpected<OutputFailure> failure(OutputFailure::Kind kind, AudioError error) {
  return std::unexpected(OutputFailure{kind, std::move(error)});
}

// What a render's path names: a file, made or replaced, or a stream into what
// is there already, which is written into and never replaced.
enum class Target : std::uint8_t { File, Stream };

// Where a render into `path` goes, or why it cannot go there at all, whatever
// its format: a folder, or what is neither a file nor a stream (a block
// device, a socket).
std::expected<Target, OutputFailure::Kind> target_of(const std::string& path) {
  if (path == "-") {
    return Target::Stream;
  }
  std::error_code unknown;
  if (path.ends_with('/') || std::filesystem::is_directory(path, unknown)) {
    return std::unexpected(OutputFailure::Kind::Folder);
  }
  switch (std::filesystem::status(path, unknown).type()) {
    case std::filesystem::file_type::fifo:
    case std::filesystem::file_type::character: return Target::Stream;
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::socket: return std::unexpected(OutputFailure::Kind::NotAFile);
    default: return Target::File;
  }
}

// The names of the formats that can be written into a stream.
std::vector<std::string> stream_format_names(const SoundLibrary& library, std::uint64_t milliseconds) {
  std::vector<std::string> names;
  for (std::string& name : library.writable_extensions()) {
    if (const auto format = library.format_named(name, milliseconds); format && stream_form(*format)) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

// The format of a render into `destination`, which is `target`; why none,
// where none can be had.
std::expected<SoundFormat, OutputFailure> format_of(const SoundLibrary& library,
                                                    const RenderDestination& destination, Target target,
                                                    std::uint64_t milliseconds) {
  const std::string extension = std::filesystem::path(destination.path).extension().string();
  const bool named = destination.format.has_value();
  const bool unnamed_stream = !named && target == Target::Stream && extension.size() < 2;
  const std::string name = named            ? *destination.format
                           : unnamed_stream ? DEFAULT_STREAM_FORMAT
                                            : extension.substr(std::min<std::size_t>(extension.size(), 1));
  const auto format = named || unnamed_stream ? library.format_named(name, milliseconds)
                                              : library.format_for(destination.path, milliseconds);
  if (!format) {
    return std::unexpected(OutputFailure{.kind = named ? OutputFailure::Kind::FormatName : OutputFailure::Kind::Format,
                                         .writable_extensions = library.writable_extensions(),
                                         .format_name = name});
  }
  if (target == Target::Stream && !stream_form(*format)) {
    return std::unexpected(OutputFailure{.kind = OutputFailure::Kind::Unstreamable,
                                         .writable_extensions = stream_format_names(library, milliseconds),
                                         .format_name = name});
  }
  return *format;
}

// The stream that a render of `milliseconds` into `path` goes into.
std::expected<SoundSink, OutputFailure> stream_sink(const SoundLibrary& library, const std::string& path,
                                                    const SoundFormat& format, std::uint64_t milliseconds) {
  auto stream = library.stream(path, format, frame_at(milliseconds, format.rate));
  if (!stream) {
    return failure(OutputFailure::Kind::File, std::move(stream.error()));
  }
  return SoundSink(std::move(*stream));
}

// The file that a render into `path` goes into, which goes again on every
// way out until it is finished, after a check of its room where its format
// tells it.
std::expected<SoundSink, OutputFailure> file_sink(const SoundLibrary& library, const std::string& path,
                                                  const SoundFormat& format) {
  if (const auto free = free_space_for(path); free && format.sample_bytes && *format.sample_bytes > *free) {
    return std::unexpected(OutputFailure{
        .kind = OutputFailure::Kind::NoRoom, .needed_bytes = *format.sample_bytes, .free_bytes = *free});
  }
  auto file = library.create(path, format);
  if (!file) {
    return failure(OutputFailure::Kind::File, std::move(file.error()));
  }
  return SoundSink(std::move(*file));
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

// The audio of a run on `stage` at its volume (set_volume).
AudioContext& context_of(AudioContext& audio) { return audio; }
AudioContext& context_of(LoopbackAudio& loopback) { return loopback.audio; }

template <typename Audio>
std::expected<Audio, AudioError> at_volume(std::expected<Audio, AudioError> audio, SoundStage stage) {
  if (audio) {
    if (auto set = set_volume(context_of(*audio), stage.volume); !set) {
      return std::unexpected(std::move(set.error()));
    }
  }
  return audio;
}

}  // namespace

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

Render* RunOutput::render_ahead() const { return render_ && render_->mixes_ahead() ? render_.get() : nullptr; }

std::function<Written(std::string_view)> RunOutput::move_lines(std::function<Written(std::string_view)> move_line,
                                                               std::function<Written(std::string_view)> failure_line) {
  return render_ ? render_->lines(std::move(move_line), std::move(failure_line)) : move_line;
}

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
  // Completing the file belongs to the release, and has its time: first
  // what is mixed ahead of the run.
  begin_release();
  const RunOutcome written = render_->write_out(outcome);
  switch (written) {
    case RunOutcome::Complete: return complete(*render_);
    case RunOutcome::Stopped: {
      // Stopped before its first move, it has nothing to put in place of an
      // earlier file.
      if (!render_->begun()) {
        return {outcome};
      }
      const RunEnd completed = complete(*render_);
      return completed.outcome == RunOutcome::Complete ? RunEnd{RunOutcome::Stopped} : completed;
    }
    case RunOutcome::FileFailed: return {written, render_->failure()};
    // A tone or a line that failed leaves the file out.
    case RunOutcome::ToneFailed:
    case RunOutcome::OutputFailed: break;
  }
  return {written};
}

std::expected<RunOutput, OutputFailure> open_live_output(const DeviceLineWriter& write_line,
                                                         const std::optional<std::string>& device, SoundStage stage) {
  auto audio = at_volume(open_audio(write_line, device, hrtf_of(stage)), stage);
  if (!audio) {
    return failure(OutputFailure::Kind::Audio, std::move(audio.error()));
  }
  // The run's sleeps are on this thread, OpenAL's threads made.
  wake_on_time();
  LiveTiming timing(*audio);  // a handle of its own, before the output takes this one
  return RunOutput(std::move(*audio), std::move(timing), stage);
}

std::expected<RunOutput, OutputFailure> open_render_output(const RenderDestination& destination,
                                                           const RenderedMoves& rendered,
                                                           const RenderProgressMaker& progress,
                                                           const DeviceLineWriter& write_line, SoundStage stage,
                                                           std::uint32_t threads) {
  // What the path can never be, before anything is loaded.
  const auto target = target_of(destination.path);
  if (!target) {
    return std::unexpected(OutputFailure{target.error()});
  }
  // libsndfile, and the format that --format or the extension names.
  auto library = SoundLibrary::load();
  if (!library) {
    return failure(OutputFailure::Kind::SoundLibrary, std::move(library.error()));
  }
  const std::uint64_t milliseconds = run_milliseconds(rendered);
  const auto format = format_of(*library, destination, *target, milliseconds);
  if (!format) {
    return std::unexpected(format.error());
  }
  // The file or the stream first, so that a folder that cannot be written is
  // said before any device line.
  auto sink = *target == Target::File ? file_sink(*library, destination.path, *format)
                                      : stream_sink(*library, destination.path, *format, milliseconds);
  if (!sink) {
    return std::unexpected(std::move(sink.error()));
  }
  // The loopback device that mixes the run into it.
  auto audio = at_volume(open_loopback_audio(write_line, format->samples, format->rate, hrtf_of(stage)), stage);
  if (!audio) {
    return failure(OutputFailure::Kind::Audio, std::move(audio.error()));
  }
  const RenderMix mix{.mixed = audio->mixed, .hrtf = hrtf_of(stage), .volume = stage.volume, .threads = threads};
  auto render = std::make_unique<Render>(audio->audio, mix, *format, std::move(*sink), progress());
  return RunOutput(std::move(audio->audio), std::move(render), stage);
}

}  // namespace hanoi
