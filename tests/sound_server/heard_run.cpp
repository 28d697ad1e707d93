/*
 * Runs the program against a private sound server and turns what comes out of it into figures a
 * test can judge. hear_run starts the recorders, runs the program through run_timing_lines, then
 * stops the recorders and finds the tones in each recording; hear_whole_run repeats that while the
 * tones are not whole. The resulting HeardRun holds line times and tone onsets on one steady
 * clock, which lets line_to_onset compare them. The expect_ functions record test failures, while
 * the functions returning strings only put tones, gaps and dropouts into words.
 */
#include "sound_server/heard_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "support/left_out.hpp"
#include "tones.hpp"

namespace hanoi::testing {

namespace {

using namespace std::chrono_literals;

// The samples are made at SYNTH_RATE and declared at BUFFER_RATE, so a tone
// sounds that much sharp. OpenAL Soft lowers it again by the Doppler shift of
// the listener, at (1, 4, 5) and moving at 2.5 units a second along x: it
// moves away from the source at the origin at 2.5/sqrt(42) along the line
// between them, against sound at 343.3.
const double HEARD_PITCH_FACTOR = SHARP * (343.3 - 2.5 / std::sqrt(42.0)) / 343.3;
// A fraction, so the room grows with the pitch: a tone expected at 500 Hz may be 1 Hz off either
// way.
constexpr double PITCH_TOLERANCE = 0.002;   // of the pitch
constexpr double LENGTH_TOLERANCE = 0.002;  // seconds

// OpenAL Soft's mix, the period it renders at a time, at its default.
constexpr double OPENAL_MIX_FRAMES = 1'024.0;

double heard_pitch(std::uint32_t disc) { return note_frequency(disc) * HEARD_PITCH_FACTOR; }

// The same three conditions as expect_heard_whole, but as an answer instead of a test failure, so
// that a run can be heard again without failing the test. The two must change together, or a run
// could be accepted here and then fail there.
bool heard_whole(const Tone& tone, std::uint32_t disc) {
  const double pitch = heard_pitch(disc);
  return std::abs(tone.frequency - pitch) <= pitch * PITCH_TOLERANCE &&
         std::abs(tone.length - TONE_SECONDS) <= LENGTH_TOLERANCE && !ends_abruptly(tone);
}

bool all_heard_whole(const std::vector<Tone>& tones, std::size_t moves) {
  // Comes first because the loop indexes tones by move.
  if (tones.size() != moves) {
    return false;
  }
  for (std::size_t move = 0; move < moves; ++move) {
    if (!heard_whole(tones[move], disc_of_move(move + 1))) {
      return false;
    }
  }
  return true;
}

}  // namespace

double beat_deviation(ServerKind kind) {
  return kind == ServerKind::PipeWire ? PIPEWIRE_BEAT_DEVIATION : PULSEAUDIO_BEAT_DEVIATION;
}

// About 23.2 ms at 44,100 frames a second and 21.3 ms at 48,000. Every kind but PipeWire counts as
// PulseAudio here.
double mix_seconds(ServerKind kind) { return OPENAL_MIX_FRAMES / (kind == ServerKind::PipeWire ? 48'000.0 : 44'100.0); }

std::string server_name(ServerKind kind) {
  switch (kind) {
    case ServerKind::PulseAudio:
      return "PulseAudio";
    case ServerKind::PulseAudioWithDefaultSink:
      return "PulseAudioWithDefaultSink";
    case ServerKind::PulseAudioWithoutASink:
      return "PulseAudioWithoutASink";
    case ServerKind::PipeWire:
      return "PipeWire";
  }
  // Reached only by a value outside the enumerators. With no default label above, a compiler can
  // warn when a new kind has no name.
  return "an unknown server";
}

void PrintTo(ServerKind kind, std::ostream* out) { *out << server_name(kind); }

// FAIL returns from this function alone, so the caller goes on running and has to test `server`
// before using it.
void start_server(ServerKind kind, std::optional<SoundServer>& server) {
  try {
    server.emplace(kind);
  } catch (const std::runtime_error& error) {
    if (kind == ServerKind::PipeWire) {
      HANOI_LEAVE_OUT_MISSING("the PipeWire tests", std::string("PipeWire does not start headless here: ") + error.what());
    }
    FAIL() << error.what();
  }
}

TimedRun run_timing_lines(const ProcessOptions& options) {
  // The start is taken before the process is created, so the time to the first move includes the
  // program's launch.
  TimedLines lines{Clock::now(), {}, {}};
  RunningProcess program(HANOI_PROGRAM, options);
  // Each line is timed as the wait for it ends, which it does as it comes.
  for (std::size_t count = 1; program.wait_for_lines(count, options.timeout); ++count) {
    // `count` runs over all lines of output, so the wait also ends for lines that are not moves;
    // those are passed over without a time.
    if (split_lines(program.out())[count - 1].starts_with("Moving disc")) {
      lines.moves.push_back(Clock::now());
    }
  }
  TimedRun run{program.finish(), {}};
  // Read only after finish() has returned, since hear_run and the pace check both measure from the
  // program's end.
  lines.ended = Clock::now();
  run.lines = std::move(lines);
  return run;
}

HeardRun hear_run(const SoundServer& server, const std::vector<std::string>& arguments,
                  const std::vector<RecordedSink>& sinks) {
  // Held by pointer because a MonitorRecorder can be neither copied nor moved, which a growing
  // vector would need.
  std::vector<std::unique_ptr<MonitorRecorder>> recorders;
  for (const RecordedSink& recorded : sinks) {
    recorders.push_back(std::make_unique<MonitorRecorder>(server, recorded.latency, recorded.sink));
    // Every recorder must be receiving sound before the program starts, or the first tones could
    // be missing from a recording.
    if (!recorders.back()->wait_for_sound(10s)) {
      throw std::runtime_error("no sound came from " + recorded.sink + ".monitor within 10 s; the server logged:\n" +
                               server.log());
    }
  }
  auto run = run_timing_lines(on_pulse_backend(server.client(arguments)));
  // What the server still holds when the program ends plays out meanwhile,
  // and a recorder at a large latency has it some time later. A monitor
  // brings its sink's silence as it does its sound, so a sink that the run
  // did not play on has it too.
  for (std::size_t index = 0; index < recorders.size(); ++index) {
    // The 600 ms is longer than LONGEST_PLAY_OUT, the 500 ms a run may wait for its last tone. The
    // recorders are waited for in turn, each with its own 10 s.
    if (!recorders[index]->wait_for_sound_made_by(run.lines.ended + 600ms, 10s)) {
      throw std::runtime_error(sinks[index].sink + ".monitor did not bring the sound of the run's end within 10 s");
    }
  }
  HeardRun heard{std::move(run.program), std::move(run.lines), {}, {}, {}, {}};
  for (const auto& recorder : recorders) {
    heard.recordings.push_back(recorder->stop());
    heard.heard.push_back(find_tones(heard.recordings.back()));
    heard.first_frames.push_back(recorder->first_frame_made());
  }
  // Needs at least one sink: front() of an empty vector is undefined.
  heard.tones = heard.heard.front();
  return heard;
}

HeardRun hear_whole_run(const SoundServer& server, const std::vector<std::string>& arguments, std::size_t moves,
                        const std::vector<RecordedSink>& sinks, std::size_t played_on) {
  // The return inside is the only way out. Hearings 1 and 2 may be repeated; the third is returned
  // whatever it holds, so the caller still has to check the tones.
  for (int hearing = 1;; ++hearing) {
    HeardRun heard = hear_run(server, arguments, sinks);
    // Only this sink decides whether to hear again; stray tones on another one are left for the
    // test to find. at() throws if `played_on` is not an index into `sinks`.
    const std::vector<Tone>& tones = heard.heard.at(played_on);
    if (hearing == MOST_HEARINGS || all_heard_whole(tones, moves)) {
      return heard;
    }
    std::printf("[ figures  ] hearing %d of at most %d, heard again: not %zu whole tones but %s", hearing,
                MOST_HEARINGS, moves, describe(tones).c_str());
  }
}

std::optional<std::vector<double>> line_to_onset(const HeardRun& heard) {
  if (heard.tones.size() != heard.lines.moves.size()) {
    return std::nullopt;
  }
  std::vector<double> times;
  for (std::size_t move = 0; move < heard.tones.size(); ++move) {
    // A tone's start counts from the recording's first frame, so adding it to the time of that
    // frame puts it on the clock of the lines. A first frame at 10.000 s and a start of 1.250 s
    // give 11.250 s; with the line at 11.200 s the result is 0.050.
    const auto onset = heard.first_frames.front() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(heard.tones[move].start));
    times.push_back(std::chrono::duration<double>(onset - heard.lines.moves[move]).count());
  }
  return times;
}

void expect_lines_at_the_pace(const TimedLines& lines, std::size_t moves) {
  ASSERT_EQ(lines.moves.size(), moves);
  // A single move has no gap, and the mean below would divide by zero. The bounds on the run's
  // length are skipped as well.
  if (moves < 2) {
    return;
  }
  for (std::size_t move = 1; move < moves; ++move) {
    const double gap = std::chrono::duration<double>(lines.moves[move] - lines.moves[move - 1]).count();
    EXPECT_NEAR(gap, MOVE_SECONDS, LINE_GAP_TOLERANCE) << "before move " << move + 1 << ": " << describe(lines);
  }
  // The gaps add up to the time from first to last line, so 15 moves give 14 gaps, and a mean
  // within 3 ms lets that whole time be off by 42 ms at most.
  const double to_last = std::chrono::duration<double>(lines.moves.back() - lines.moves.front()).count();
  EXPECT_NEAR(to_last / static_cast<double>(moves - 1), MOVE_SECONDS, MEAN_LINE_GAP_TOLERANCE)
      << "the mean gap, of " << describe(lines);
  // The last move lasts its full time too, so this length spans `moves` moves, where the mean
  // above spans one fewer.
  const double length = std::chrono::duration<double>(lines.ended - lines.moves.front()).count();
  const double all_moves = MOVE_SECONDS * static_cast<double>(moves);
  EXPECT_GE(length, all_moves - LINE_GAP_TOLERANCE) << "from the first move to the end";
  EXPECT_LE(length, all_moves + LONGEST_PLAY_OUT) << "from the first move to the end";
}

std::string gaps_between(const TimedLines& lines, std::size_t moves) {
  std::string text;
  // Asking for 6 moves gives 5 gaps. With fewer than two lines the text is empty.
  for (std::size_t move = 1; move < std::min(moves, lines.moves.size()); ++move) {
    std::array<char, 16> gap{};
    std::snprintf(gap.data(), gap.size(), "%s%.1f", move == 1 ? "" : ", ",
                  std::chrono::duration<double, std::milli>(lines.moves[move] - lines.moves[move - 1]).count());
    text += gap.data();
  }
  return text;
}

std::string describe(const TimedLines& lines) {
  return std::to_string(lines.moves.size()) + " move lines, the gaps between them in ms: " +
         gaps_between(lines, lines.moves.size());
}

std::string dropouts_in(const std::vector<Tone>& tones, std::size_t moves) {
  std::string text;
  for (const Tone& tone : tones) {
    // Only short tones are named. A tone broken in two shows up as two short ones, and also as one
    // tone too many in the count below.
    if (tone.length < TONE_SECONDS - LENGTH_TOLERANCE) {
      std::array<char, 128> line{};
      std::snprintf(line.data(), line.size(), "a dropout: the sound at %.1f ms lasts %.1f ms of a tone's %.1f\n",
                    tone.start * 1e3, tone.length * 1e3, TONE_SECONDS * 1e3);
      text += line.data();
    }
  }
  if (!text.empty() || tones.size() != moves) {
    text += std::to_string(tones.size()) + " tones heard for " + std::to_string(moves) + " moves\n";
  }
  return text;
}

// Tones are matched to moves by index, so there should be one for each move: a tone missing in the
// middle would put all later ones a whole move early.
std::string mixes_missed(const std::vector<Tone>& tones, double mix_seconds) {
  // Where the beats of most tones fall: the middle of each onset less its
  // moves from the first.
  std::vector<double> origins;
  for (std::size_t move = 0; move < tones.size(); ++move) {
    origins.push_back(tones[move].start - static_cast<double>(move) * MOVE_SECONDS);
  }
  std::ranges::sort(origins);
  // The median, so that a few late tones do not shift the beat the others are held to. Origins of
  // 100, 100 and 123 ms give 100, and the third tone is 23 ms off; with a mix of 23.2 ms the
  // threshold is 11.6 ms, so it is reported.
  const double origin = origins.empty() ? 0.0 : origins[origins.size() / 2];
  std::string text;
  for (std::size_t move = 0; move < tones.size(); ++move) {
    const double off = tones[move].start - (origin + static_cast<double>(move) * MOVE_SECONDS);
    if (std::abs(off) >= mix_seconds / 2) {
      std::array<char, 128> line{};
      std::snprintf(line.data(), line.size(), "a missed mix: move %zu came %+.1f ms off its beat, a mix being %.1f\n",
                    move + 1, off * 1e3, mix_seconds * 1e3);
      text += line.data();
    }
  }
  return text;
}

std::string describe(const std::vector<Tone>& tones) {
  std::string text = std::to_string(tones.size()) + " tones:\n";
  for (const Tone& tone : tones) {
    std::array<char, 128> line{};
    std::snprintf(line.data(), line.size(), "  at %7.1f ms: %5.1f ms of %7.2f Hz, ending at %.2f of its peak\n",
                  tone.start * 1e3, tone.length * 1e3, tone.frequency, tone.end_level);
    text += line.data();
  }
  return text;
}

// All three checks are non-fatal, so one bad tone reports its pitch, length and ending together.
void expect_heard_whole(const Tone& tone, std::uint32_t disc) {
  const double pitch = heard_pitch(disc);
  EXPECT_NEAR(tone.frequency, pitch, pitch * PITCH_TOLERANCE) << "the tone of disc " << disc;
  EXPECT_NEAR(tone.length, TONE_SECONDS, LENGTH_TOLERANCE);
  EXPECT_FALSE(ends_abruptly(tone)) << "it ends at " << tone.end_level << " of its peak";
}

std::uint32_t disc_of_move(std::size_t move) {
  std::uint32_t disc = 1;
  // Each halving removes one trailing zero bit: move 12 goes to 6 and then 3, which gives disc 3.
  // Moves 1 to 7 give discs 1, 2, 1, 3, 1, 2, 1. `move` must not be 0, which stays even forever
  // and would never end the loop.
  for (; move % 2 == 0; move /= 2) {
    ++disc;
  }
  return disc;
}

}  // namespace hanoi::testing
