#include "audio/render_output.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "audio/internal/free_space.hpp"
#include "audio/internal/loopback_audio.hpp"
#include "audio/playback.hpp"
#include "audio/render.hpp"
#include "audio/sound_file.hpp"
#include "audio/sound_sink.hpp"
#include "audio/sound_stream.hpp"
#include "stop.hpp"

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

// The clock of a render: its waits mix the frames that they pass into the
// file.
class RenderClock final : public RunClock {
 public:
  explicit RenderClock(Render& render) : render_(&render) {}

 private:
  [[nodiscard]] bool pass(std::uint64_t from) override { return render_->pass(from, now()) && !stop_requested(); }

  Render* render_;
};

// The tone that plays: its source, where it plays on the render's device, its
// start on the run's clock and its pace.
struct PlayingTone {
  std::unique_ptr<AudioSource> source;
  std::uint64_t start;
  Pace pace;
};

class RenderOutput final : public RunOutput {
 public:
  RenderOutput(AudioContext audio, std::unique_ptr<Render> render)
      : audio_(std::move(audio)), render_(std::move(render)), clock_(*render_) {}

  [[nodiscard]] const std::optional<HrtfRefusal>& hrtf_refusal() const override { return audio_.hrtf_refusal(); }
  // A loopback device mixes just when asked, and so plays at once.
  void wait_until_playing(const std::function<void(StartWait)>& /*report*/) override {}
  [[nodiscard]] std::expected<void, AudioError> play(const Tone& tone) override;
  [[nodiscard]] std::expected<void, AudioError> wait_for_next_beat() override;
  [[nodiscard]] std::optional<RunOutcome> must_end() const override;
  [[nodiscard]] RunEnd finish(RunOutcome outcome) override;
  [[nodiscard]] LineWriter move_lines(const LineWriter& move_line, const LineWriter& failure_line) override {
    return render_->lines(move_line, failure_line);
  }

 private:
  // Declared first, released last: what plays on it goes before it.
  AudioContext audio_;
  std::unique_ptr<Render> render_;
  RenderClock clock_;
  std::optional<PlayingTone> playing_;
};

// Each tone starts on its beat as it is, since the device mixes only when the
// run's clock passes; where the moves are mixed ahead, on a device of their
// own, the tone is handed over and only the run's clock passes here.
std::expected<void, AudioError> RenderOutput::play(const Tone& tone) {
  std::unique_ptr<AudioSource> source;
  if (render_->mixes_ahead()) {
    render_->hand_over_tone(tone);
  } else {
    auto started = start_tone(audio_, tone);
    if (!started) {
      return std::unexpected(std::move(started.error()));
    }
    source = std::move(*started);
  }
  const std::uint64_t start = clock_.now();
  if (tell_tone_start(clock_, tone.move, start)) {
    playing_ = PlayingTone{std::move(source), start, tone.pace};
  }
  return {};
}

std::expected<void, AudioError> RenderOutput::wait_for_next_beat() {
  if (!playing_) {
    return {};
  }
  const PlayingTone tone = std::move(*playing_);
  playing_.reset();
  if (!pass_move(clock_, tone.start, tone.pace, [] {})) {
    return {};
  }
  if (tone.source && device_lost(audio_)) {
    return std::unexpected(AudioError{AudioErrorKind::BadDevice});
  }
  return {};
}

std::optional<RunOutcome> RenderOutput::must_end() const {
  if (const auto ended = render_->ended()) {
    return ended;
  }
  return stop_requested() ? std::optional(RunOutcome::Stopped) : std::nullopt;
}

RunEnd RenderOutput::finish(RunOutcome outcome) {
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

}  // namespace

std::expected<std::unique_ptr<RunOutput>, OutputFailure> open_render_output(const RenderDestination& destination,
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
  auto audio = open_loopback_audio(write_line, format->samples, format->rate, hrtf_of(stage));
  if (!audio) {
    return failure(OutputFailure::Kind::Audio, std::move(audio.error()));
  }
  if (auto set = set_volume(audio->audio, stage.volume); !set) {
    return failure(OutputFailure::Kind::Audio, std::move(set.error()));
  }
  const RenderMix mix{.mixed = audio->mixed, .hrtf = hrtf_of(stage), .volume = stage.volume, .threads = threads};
  auto render = std::make_unique<Render>(audio->audio, mix, *format, std::move(*sink), progress());
  return std::make_unique<RenderOutput>(std::move(audio->audio), std::move(render));
}

}  // namespace hanoi
