// Where a run's sound goes, as the run sees it: an output that is opened,
// waited for until it plays, given each move's tone and waited on until the
// next beat, and finished. A live output (live_output.hpp) plays on a device
// as the run goes; a rendered one (render_output.hpp) mixes into a sound file
// or a stream as fast as it can. Each owns all that it needs: its device and
// context, its file, the run's clock and the tone that plays.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/run_clock.hpp"
#include "run_outcome.hpp"
#include "tones.hpp"
#include "tower_moves.hpp"
#include "written.hpp"

namespace hanoi {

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

// How long a run waits at most for its output to start playing, and how long
// it waits before it says why.
inline constexpr std::chrono::milliseconds LONGEST_START_WAIT{5'000};
inline constexpr std::chrono::milliseconds LONG_START_WAIT{500};

// What a wait for the output to start came to, for the run to say.
enum class StartWait : std::uint8_t {
  Long,     // it has gone on for LONG_START_WAIT
  GivenUp,  // the output did not start within LONGEST_START_WAIT
};

// How long a live output's clock may stand still in the middle of a run
// before the output counts as stopped: a sound server that is frozen takes
// nothing more, and says nothing.
inline constexpr std::chrono::milliseconds LONGEST_STILL_CLOCK{2'000};

// How a run's output ended.
struct RunEnd {
  RunOutcome outcome;
  // For FileFailed: why the file could not be written.
  std::optional<AudioError> file_failure{};
  // The live output stopped playing in the middle of the run: its sound
  // server takes nothing more, and would not answer the output's release
  // either.
  bool output_stopped = false;
};

// Told of each tone as it starts to sound, on its beat: the move it sounds,
// and the run's clock then.
using ToneStartListener = std::function<void(const Move& move, std::chrono::milliseconds at)>;

class RunOutput {
 public:
  RunOutput() = default;
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;
  RunOutput(RunOutput&&) = delete;
  RunOutput& operator=(RunOutput&&) = delete;
  // Releases the file, unless it was finished, then the audio output.
  virtual ~RunOutput() = default;

  // Why the output has no HRTF, where it was asked for and refused.
  [[nodiscard]] virtual const std::optional<HrtfRefusal>& hrtf_refusal() const = 0;

  // Before the first move, waits until the output plays, telling `report`
  // when that takes long; a render's output plays at once.
  virtual void wait_until_playing(const std::function<void(StartWait)>& report) = 0;

  // Starts `tone`, on its beat where the output keeps one, and tells what
  // listens to the tones' starts once it sounds. Fails where the tone cannot
  // start. A stop request during the wait for its beat ends the tone at once,
  // with success; the run learns of it from must_end().
  [[nodiscard]] virtual std::expected<void, AudioError> play(const Tone& tone) = 0;

  // Lets the run's time pass until the next beat: the tone's share of its
  // move, then the rest of the move, both counted from the tone's start.
  // Fails with BadDevice where the device was lost during the tone, where it
  // can tell, or where a live output has stopped playing. A wait that ends
  // the run ends it early, with success.
  [[nodiscard]] virtual std::expected<void, AudioError> wait_for_next_beat() = 0;

  // Why the run is to end before its next move, if it is: Stopped where a
  // stop request is pending, or FileFailed where a render could not be
  // written, and as the writing of a line ended a render that mixes ahead.
  [[nodiscard]] virtual std::optional<RunOutcome> must_end() const = 0;

  // Ends the output of a run whose moves came to `outcome`, as each output
  // does it: a live one plays out what it was given, a render completes its
  // file and puts it in place.
  [[nodiscard]] virtual RunEnd finish(RunOutcome outcome) = 0;

  // Has the beat start afresh from the next tone, as from the first: for a
  // run that was held (paused), whose clock stood still meanwhile, so that the
  // tones after it neither rush to catch up nor go by a beat that has long
  // passed.
  virtual void start_beat_afresh() {}

  // The writer of the run's move lines: `move_line` itself, but for a render
  // that mixes ahead, which writes each line with its move's frames, and the
  // line of a tone that could not start with `failure_line`.
  [[nodiscard]] virtual LineWriter move_lines(const LineWriter& move_line, const LineWriter& failure_line);

  // Has `listener` told of each tone's start from now on.
  void listen_to_tone_starts(ToneStartListener listener) { listener_ = std::move(listener); }

 protected:
  // Where something listens to the tones' starts: lets `clock` pass until
  // `start`, the beat of the tone of `move`, and tells it. False where that
  // wait ends the run.
  [[nodiscard]] bool tell_tone_start(RunClock& clock, const Move& move, std::uint64_t start);

 private:
  ToneStartListener listener_;
};

}  // namespace hanoi
