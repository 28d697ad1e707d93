// A run of the real program heard through a sound server: its sink's
// monitor recorded while the program plays, its move lines timed as they
// come, and what a whole tone of a move sounds like there.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sound_server/monitor_recorder.hpp"
#include "sound_server/sound_server.hpp"
#include "support/process.hpp"
#include "support/tone_figures.hpp"
#include "wave/recording.hpp"

namespace hanoi::testing {

using Clock = std::chrono::steady_clock;

// A tone lasts TONE_SECONDS whatever rate the server mixes at, and one
// begins every MOVE_SECONDS (tone_figures.hpp).

// The pace of the move lines a user sees: every gap between two of them
// within this of a move, and their mean within the second.
inline constexpr double LINE_GAP_TOLERANCE = 0.030;       // seconds
inline constexpr double MEAN_LINE_GAP_TOLERANCE = 0.003;  // seconds

// The bounds on the standard deviation of the intervals between the onsets
// of a run's tones, recorded at 50 ms or the server's default latency. Each
// tone starts to the frame on its beat in both, 0.02 ms; without the clock's
// help, 8 to 19 ms. On a loaded machine PulseAudio's mixer now and then runs
// a mix ahead of its pace and a tone comes a few milliseconds late, which
// makes 1 to 1.5 ms: its bound is twice the 1 ms aimed at.
inline constexpr double PULSEAUDIO_BEAT_DEVIATION = 0.002;  // seconds
inline constexpr double PIPEWIRE_BEAT_DEVIATION = 0.001;    // seconds

// The bound above for a server of `kind`.
[[nodiscard]] double beat_deviation(ServerKind kind);

// OpenAL Soft's mix of 1,024 frames at the rate of the server's sinks, in
// seconds: 44,100 frames a second on PulseAudio's null sinks, as they are
// made here, and 48,000 on PipeWire's, its default.
[[nodiscard]] double mix_seconds(ServerKind kind);

// The server's kind as the tests' names and figures say it.
[[nodiscard]] std::string server_name(ServerKind kind);
void PrintTo(ServerKind kind, std::ostream* out);

// The longest that a run waits at its end for the output to play its last
// tone, as the program bounds it (MAX_PLAY_OUT).
inline constexpr double LONGEST_PLAY_OUT = 0.5;  // seconds

// Starts the test's server of `kind` into `server`. Where PipeWire does not
// start here, the test is left out; another server that does not start fails
// it. Either way `server` stays empty.
void start_server(ServerKind kind, std::optional<SoundServer>& server);

// When a run started, when its move lines came, and when it had ended.
struct TimedLines {
  Clock::time_point started;
  std::vector<Clock::time_point> moves;
  Clock::time_point ended;
};

// The program run to its end, its move lines timed as they come.
struct TimedRun {
  ProcessResult program;
  TimedLines lines;
};

// Runs the program with `options` to its end, timing its move lines.
TimedRun run_timing_lines(const ProcessOptions& options);

// A sink whose monitor a run is recorded from, and the latency it is
// recorded at.
struct RecordedSink {
  std::chrono::milliseconds latency = SMALL_LATENCY;
  std::string sink = TEST_SINK;
};

struct HeardRun {
  ProcessResult program;
  TimedLines lines;
  std::vector<Tone> tones;  // as the first recorder heard them
  // By each recorder, in the order of their sinks: what it recorded, in
  // stereo, and the tones in that.
  std::vector<Recording> recordings;
  std::vector<std::vector<Tone>> heard;
  // When each recorder's first frame was made, for the time of a tone.
  std::vector<Clock::time_point> first_frames;
};

// Runs the program with `arguments` on the server while a recorder records
// each of `sinks`, all at the same time, until each has what its sink made
// up to a while after the run's end.
HeardRun hear_run(const SoundServer& server, const std::vector<std::string>& arguments,
                  const std::vector<RecordedSink>& sinks = {RecordedSink{}});

// How many times hear_whole_run hears a run at most.
inline constexpr int MOST_HEARINGS = 3;

// Hears the run as hear_run does, once more where the sink at `played_on`
// did not have `moves` whole tones in the discs' order, each as
// expect_heard_whole has it, up to MOST_HEARINGS times; the last run, and a
// "[ figures  ]" line for each one heard again. On a machine whose every core
// is busy, the program's stream at times runs dry for a few milliseconds, and
// the server plays silence in a tone; the program sends the same sound every
// run, so a fault of its own is heard in every one.
HeardRun hear_whole_run(const SoundServer& server, const std::vector<std::string>& arguments, std::size_t moves,
                        const std::vector<RecordedSink>& sinks = {RecordedSink{}}, std::size_t played_on = 0);

// The time from each move line to the onset of its tone as the first
// recorder heard it, in seconds; nothing where the tones are not one a line.
std::optional<std::vector<double>> line_to_onset(const HeardRun& heard);

// Expects the move lines to come at the pace of the moves from the first:
// `moves` of them, every gap and their mean within the tolerances above, and
// the run, from its first move to its end, as long as its moves and at most
// the play-out longer.
void expect_lines_at_the_pace(const TimedLines& lines, std::size_t moves);

// What a listener hears of a dropout, where the server had no sound of the
// program's for a moment: a tone in pieces, or cut short. Says so for each
// tone that is not as long as a whole one, and where there are not `moves`
// tones; empty where there is none.
std::string dropouts_in(const std::vector<Tone>& tones, std::size_t moves);

// The tones that came a mix of `mix_seconds` or more off their beat, as a tone
// whose source started in the mix after the one it was placed in does, said
// one each; empty where there is none. The beats are the onsets' own, each a
// move from the next, where most of them are.
std::string mixes_missed(const std::vector<Tone>& tones, double mix_seconds);

// The tones, one line each, for a failure's message.
std::string describe(const std::vector<Tone>& tones);

// The gaps between the first `moves` move lines, in milliseconds, with
// commas between.
std::string gaps_between(const TimedLines& lines, std::size_t moves);

// The gaps between the move lines, in milliseconds, for a failure's message.
std::string describe(const TimedLines& lines);

// Expects the tone of a move of `disc`, pitched as the disc, as long as every
// tone and fading out at its end.
void expect_heard_whole(const Tone& tone, std::uint32_t disc);

// The disc of move `move` (from 1): one more than its trailing zero bits.
std::uint32_t disc_of_move(std::size_t move);

}  // namespace hanoi::testing
