// Where a run's sound goes: a device that plays it as the run goes, or a
// sound file that a loopback device mixes it into, as fast as it can. The
// output owns all that either needs: the device and its context, the file,
// the run's clock, the play-out at the end and the completion of the file.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/listener.hpp"
#include "audio/live_timing.hpp"
#include "audio/render_progress.hpp"
#include "audio/run_clock.hpp"
#include "pace.hpp"
#include "run_outcome.hpp"
#include "sound_stage.hpp"
#include "tower_moves.hpp"
#include "written.hpp"

namespace hanoi {

class Render;  // audio/render.hpp

// Why an output could not be opened.
struct OutputFailure {
  enum class Kind : std::uint8_t {
    Audio,           // the OpenAL set-up failed: `error`
    SoundLibrary,    // libsndfile could not be loaded: `error`
    Folder,          // the file named is a folder
    NotAFile,        // the file named is neither a file nor a FIFO nor a character device
    Format,          // the file's extension names no format that can be written
    FormatName,      // --format names no format that can be written
    Unstreamable,    // the format named cannot be written into a stream: `format_name`
    NoRoom,          // the file would not fit on its file system
    File,            // the file could not be made: `error`
  };
  Kind kind;
  AudioError error{AudioErrorKind::FileFailure};
  // For Format and FormatName: the extensions that can be written; for
  // Unstreamable, the names of those that stream.
  std::vector<std::string> writable_extensions{};
  std::string format_name{};
  // For NoRoom: the bytes that the file needs, and those that are free.
  std::uint64_t needed_bytes = 0;
  std::uint64_t free_bytes = 0;
};

// Where a render goes: the sound file `path`, whose extension names its
// format unless `format` names one; or a stream, for a `path` of "-"
// (standard output) or one that names a FIFO or a character device, which is
// written into as it is, never replaced; a stream without a format named by
// either is in DEFAULT_STREAM_FORMAT.
struct RenderDestination {
  std::string path;
  std::optional<std::string> format{};
};

// How a run's output ended.
struct RunEnd {
  RunOutcome outcome;
  // For FileFailed: why the file could not be written.
  std::optional<AudioError> file_failure{};
  // The live output stopped playing in the middle of the run
  // (LiveTiming::stopped_playing): its sound server takes nothing more, and
  // would not answer the output's release either.
  bool output_stopped = false;
};

// What a render renders: the moves `moves` of a tower of `discs` discs, each
// taking `pace`.
struct RenderedMoves {
  std::uint32_t discs = 0;
  MoveRange moves{};
  Pace pace{};
};

struct SoundingTone;  // audio/playback.cpp

// Told of each tone as it starts to sound, on its beat: the move it sounds.
using ToneStartListener = std::function<void(const Move& move)>;

class RunOutput {
 public:
  RunOutput(RunOutput&&) noexcept;
  RunOutput& operator=(RunOutput&&) = delete;
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;
  // Releases the file, unless it was finished, then the audio output.
  ~RunOutput();

  [[nodiscard]] const AudioContext& audio() const { return audio_; }
  [[nodiscard]] RunClock& clock() { return clock_; }

  // The timing of a live run on its device's clock; none for a render, whose
  // loopback device mixes just when asked and so starts each tone on its
  // beat as it is.
  [[nodiscard]] LiveTiming* live_timing() { return live_timing_ ? &*live_timing_ : nullptr; }

  // The tone of the last move that may still be mixed after its gap, on a
  // live run's beat: its source stays until the next tone has sounded, or
  // the run's end (playback.cpp).
  [[nodiscard]] std::shared_ptr<SoundingTone>& sounding_tone() { return sounding_tone_; }

  // The render whose moves are mixed ahead on threads of their own
  // (Render::mixes_ahead), which each tone is handed to; none for a live run
  // or a render that mixes as the run goes.
  [[nodiscard]] Render* render_ahead() const;

  // The writer of the run's move lines: `move_line` itself, but for a render
  // that mixes ahead, which writes each line with its move's frames, and the
  // line of a tone that could not start with `failure_line`
  // (Render::lines).
  [[nodiscard]] std::function<Written(std::string_view)> move_lines(std::function<Written(std::string_view)> move_line,
                                                                    std::function<Written(std::string_view)> failure_line);

  // The move whose tone comes next.
  void announce(const Move& move) { next_move_ = move; }

  // Where the announced move's tone stands: at the peg its disc lands on, on
  // a spatial stage; none where every tone stands where OpenAL puts a source
  // that is not placed, at the origin.
  [[nodiscard]] std::optional<Vector3> announced_tone_place() const;

  // Has `listener` told of each tone's start from now on.
  void listen_to_tone_starts(ToneStartListener listener) { tone_start_listener_ = std::move(listener); }

  // Has the beat start afresh from the next tone, as from the first: for a
  // run that was held (paused), whose clock stood still meanwhile, so that
  // the tones after it neither rush to catch up nor go by a beat that has
  // long passed.
  void start_beat_afresh();

  // Where something listens to the tones' starts: lets the run's time pass
  // until `start`, the beat of the tone that plays, and tells it of the
  // announced move. False when that wait ends the run (RunClock::wait_until).
  [[nodiscard]] bool tone_starts_at(std::uint64_t start);

  // Before the first move of a live run, waits until its output plays
  // (LiveTiming::wait_until_playing), telling `report` when that takes long;
  // a render's output plays at once.
  void wait_until_playing(const std::function<void(StartWait)>& report);

  // Ends the output of a run whose moves came to `outcome`: a live run that
  // is complete waits for the device to play out what it was given, and a
  // render's file is completed and put in place, after a stop request too
  // (but for one before the first move), unless a tone or a line failed;
  // says whether the output stopped playing (RunEnd::output_stopped). The
  // release of a render's file begins here (begin_release, stop.hpp); it ends
  // as the output goes. A live output's release, which a sound server may
  // hold, is bounded by the stop's answer time instead.
  [[nodiscard]] RunEnd finish(RunOutcome outcome);

 private:
  friend std::expected<RunOutput, OutputFailure> open_live_output(const DeviceLineWriter& write_line,
                                                                  const std::optional<std::string>& device,
                                                                  SoundStage stage);
  friend std::expected<RunOutput, OutputFailure> open_render_output(const RenderDestination& destination,
                                                                    const RenderedMoves& rendered,
                                                                    const RenderProgressMaker& progress,
                                                                    const DeviceLineWriter& write_line,
                                                                    SoundStage stage, std::uint32_t threads);
  RunOutput(AudioContext audio, LiveTiming timing, SoundStage stage);
  RunOutput(AudioContext audio, std::unique_ptr<Render> render, SoundStage stage);

  // Declared first, released last: what plays on it goes before it.
  AudioContext audio_;
  SoundStage stage_;
  std::unique_ptr<Render> render_;  // for a render only
  RunClock clock_;
  std::optional<LiveTiming> live_timing_;  // for a live run only
  std::optional<Move> next_move_;
  ToneStartListener tone_start_listener_;
  std::shared_ptr<SoundingTone> sounding_tone_;
};

// The output of a live run: OpenAL's default device, or the one named
// `device` as its device line names it, the device lines through
// `write_line` (open_audio), the tones placed as `stage` says.
[[nodiscard]] std::expected<RunOutput, OutputFailure> open_live_output(const DeviceLineWriter& write_line,
                                                                       const std::optional<std::string>& device = {},
                                                                       SoundStage stage = {});

// The output of a render of the moves that `rendered` names into
// `destination`, the tones placed as `stage` says, mixed on `threads` threads
// (Render), how far it has come on the status line that `progress` makes as
// the render begins: as long as those moves take at their pace. What the
// target's path names, the format and the room the file needs are settled
// before any audio or file is touched, and the file is made (or the stream
// opened) before the audio is opened, so that a folder that cannot be written
// is said before any device line. Until it is finished, the file has a
// temporary name and a file at its path stays as it was.
[[nodiscard]] std::expected<RunOutput, OutputFailure> open_render_output(const RenderDestination& destination,
                                                                         const RenderedMoves& rendered,
                                                                         const RenderProgressMaker& progress,
                                                                         const DeviceLineWriter& write_line,
                                                                         SoundStage stage = {},
                                                                         std::uint32_t threads = 1);

}  // namespace hanoi
