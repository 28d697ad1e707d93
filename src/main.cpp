// hanoi: solves the Towers of Hanoi and plays a tone for every move.
//
//   hanoi [OPTION]... [DISCS]
//
// Moves a tower of DISCS discs (8 without an argument) from peg 1 to peg 3,
// printing each move and sounding it through OpenAL's default output device
// or the one --device names, or into the sound file FILE of --render, as fast
// as it can be mixed. With --show, the towers are drawn in the terminal as
// the run plays.

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/library_chatter.hpp"
#include "audio/live_output.hpp"
#include "audio/output.hpp"
#include "audio/render_output.hpp"
#include "command_line.hpp"
#include "console.hpp"
#include "exit_status.hpp"
#include "processors.hpp"
#include "progress.hpp"
#include "puzzle.hpp"
#include "sound_stage.hpp"
#include "stop.hpp"
#include "view/run_view.hpp"
#include "words.hpp"

namespace {

// A run: its disc count, and the file it is rendered into, if it is, or the
// output it plays on, if it is named; where its tones stand, whether it is
// drawn in the terminal, and whether it writes its device lines; its pace and
// the moves it makes; the format of a render, where it is named, and the
// threads that mix it.
struct RunRequest {
  std::uint32_t discs = 0;
  std::optional<std::string> render_path;
  std::optional<std::string> device;
  hanoi::SoundStage stage{};
  bool show = false;
  bool quiet = false;
  hanoi::Pace pace{};
  hanoi::MoveRange moves{};
  std::optional<std::string> format{};
  std::uint32_t jobs = 1;  // the threads that mix a render
};

// A writer of the device lines to standard output that notes in `listing`
// how the last one went, and refuses the rest once one did not get out; for
// a quiet run, one that writes none.
hanoi::DeviceLineWriter device_line_writer(hanoi::Written& listing, bool quiet) {
  if (quiet) {
    return [](std::string_view /*line*/) { return true; };
  }
  return [&listing](std::string_view line) {
    listing = hanoi::print_line(line);
    return listing == hanoi::Written::Out;
  };
}

// What there is to try after `error` opened no output or listed none.
hanoi::AudioHint hint_for(const hanoi::AudioError& error) {
  switch (error.kind) {
    case hanoi::AudioErrorKind::LoadFailure: return hanoi::AudioHint::InstallOpenAl;
    case hanoi::AudioErrorKind::BadDevice: return hanoi::AudioHint::NoDevice;
    default: return hanoi::AudioHint::None;
  }
}

void report_audio_failure(const hanoi::AudioError& error) {
  if (const auto* device = std::get_if<hanoi::NamedDevice>(&error.datum)) {
    hanoi::report_unopened_output(device->name, device->listed, device->names);
    return;
  }
  hanoi::report_audio_failure(error.described(), hint_for(error));
}

void report_render_failure(const std::string& path, const hanoi::AudioError& error) {
  hanoi::report_render_failure(path, error.described(), error.kind == hanoi::AudioErrorKind::LoadFailure);
}

// Why the sound file at `path` could not be made, written or finished: for a
// full file system, with the room it needed and had.
void report_file_failure(const std::string& path, const hanoi::AudioError& error) {
  if (const auto* full = std::get_if<hanoi::FullDisk>(&error.datum)) {
    hanoi::report_full_file(path, error.text(), full->needed_bytes, full->free_bytes);
    return;
  }
  hanoi::report_file_failure(path, error.text());
}

// Reports why the output could not be opened, and the status that ends the
// run. A device line that did not get out has said why already, and a stop
// request that cancelled the set-up needs no words.
int fail_to_open(const hanoi::OutputFailure& failure, const RunRequest& request, hanoi::Written listing) {
  using Kind = hanoi::OutputFailure::Kind;
  // Only a render has a file to fail on.
  const std::string path = request.render_path.value_or("");
  switch (failure.kind) {
    case Kind::SoundLibrary: hanoi::report_missing_sound_library(failure.error.text()); break;
    case Kind::Folder:
      hanoi::report_render_into_folder(path);
      return hanoi::EXIT_USAGE;
    case Kind::NotAFile:
      hanoi::report_render_into_no_file(path);
      return hanoi::EXIT_USAGE;
    case Kind::Format:
      hanoi::report_unwritable_format(path, failure.writable_extensions);
      return hanoi::EXIT_USAGE;
    case Kind::FormatName:
      hanoi::report_unknown_format_name(failure.format_name, failure.writable_extensions);
      return hanoi::EXIT_USAGE;
    case Kind::Unstreamable:
      hanoi::report_unstreamable_format(path, failure.format_name, failure.writable_extensions);
      return hanoi::EXIT_USAGE;
    case Kind::NoRoom:
      hanoi::report_no_room(path, failure.needed_bytes, failure.free_bytes);
      break;
    case Kind::File: report_file_failure(path, failure.error); break;
    case Kind::Audio:
      if (listing != hanoi::Written::Out || hanoi::stop_requested()) {
        break;
      }
      if (request.render_path) {
        report_render_failure(path, failure.error);
      } else {
        report_audio_failure(failure.error);
      }
      break;
  }
  return hanoi::EXIT_FAILED;
}

std::expected<std::unique_ptr<hanoi::RunOutput>, hanoi::OutputFailure> open_output(
    const RunRequest& request, const hanoi::DeviceLineWriter& write_line) {
  if (request.render_path) {
    const hanoi::RenderProgressMaker progress = [&request] {
      return std::make_unique<hanoi::ProgressLine>(request.discs, request.moves, request.pace.move_ms);
    };
    return hanoi::open_render_output({*request.render_path, request.format}, {request.discs, request.moves, request.pace},
                                     progress, write_line, request.stage, request.jobs);
  }
  return hanoi::open_live_output(write_line, request.device, request.stage);
}

// A run that the view draws: the frame of each move as its tone starts, the
// move lines left to the frames, and a failure line on the normal screen,
// after the view, where it can be read.
hanoi::RunShow shown_in(hanoi::RunView& view, hanoi::RunOutput& output) {
  output.listen_to_tone_starts(
      [&view](const hanoi::Move& move, std::chrono::milliseconds at) { view.tone_starts(move, at); });
  return {.move_line = [&view](std::string_view /*line*/) { return view.written(); },
          .failure_line =
              [&view](std::string_view line) {
                static_cast<void>(view.leave());
                return hanoi::print_line(line);
              },
          .hold = [&view] { return view.hold_while_paused(); },
          .new_pace = [&view] { return view.new_pace(); }};
}

// The moves of the run, each sounded on the output and waited for on its
// clock, and drawn in the `view` where there is one; a render that mixes
// ahead writes each move's line with its frames.
hanoi::RunOutcome make_moves(hanoi::RunOutput& output, const RunRequest& request, hanoi::RunView* view) {
  hanoi::PuzzleRun puzzle{
      .output = output, .pace = request.pace, .moves = request.moves, .spatial = request.stage.spatial};
  if (view != nullptr) {
    puzzle.show = shown_in(*view, output);
  }
  puzzle.show.move_line = output.move_lines(puzzle.show.move_line, puzzle.show.failure_line);
  return puzzle.move_tower(request.discs);
}

// Says what a render that did not end well leaves out, and the status that
// the run's end gives. A run that a stop request ended ends by it later.
int status_of(const hanoi::RunEnd& end, const RunRequest& request) {
  switch (end.outcome) {
    case hanoi::RunOutcome::Complete:
    case hanoi::RunOutcome::Stopped: return hanoi::EXIT_COMPLETE;
    case hanoi::RunOutcome::ToneFailed:
      if (const auto& path = request.render_path) {
        hanoi::report_failed_tone_in_file(*path);
      }
      return hanoi::EXIT_TONE_FAILED;
    case hanoi::RunOutcome::OutputFailed: return hanoi::EXIT_FAILED;
    case hanoi::RunOutcome::FileFailed:
      report_file_failure(request.render_path.value_or(""),
                          end.file_failure.value_or(hanoi::AudioError{hanoi::AudioErrorKind::FileFailure}));
      return hanoi::EXIT_FAILED;
  }
  return hanoi::EXIT_FAILED;
}

// Where a stop request has come, ends the process by its signal, whatever
// else happened.
void end_by_a_stop_request() {
  if (const auto request = hanoi::stop_request()) {
    hanoi::end_by(*request);
  }
}

// Ends the process at once with `status`, or by the stop request that has
// come, leaving what it holds to the system.
[[noreturn]] void end_at_once(int status) {
  end_by_a_stop_request();
  std::_Exit(status);
}

// Why a live run has not made its first move yet, as `wait` has it.
void report_start_wait(hanoi::StartWait wait) {
  switch (wait) {
    case hanoi::StartWait::Long: hanoi::report_long_start_wait(); return;
    case hanoi::StartWait::GivenUp:
      hanoi::report_start_given_up(std::chrono::duration_cast<std::chrono::seconds>(hanoi::LONGEST_START_WAIT));
      return;
  }
}

// Ends a run whose output stopped playing in the middle of it, as a tone that
// failed: its sound server takes nothing more and would not answer the
// release either, which would hold the end for as long as its client library
// waits for an answer. The terminal is given back and, unless a stop request
// ends the run, the stop said; the end of the process frees what the server
// holds.
[[noreturn]] void end_without_release(hanoi::RunView* view) {
  if (view != nullptr) {
    static_cast<void>(view->leave());
  }
  if (!hanoi::stop_requested()) {
    hanoi::report_output_stopped(std::chrono::duration_cast<std::chrono::seconds>(hanoi::LONGEST_STILL_CLOCK));
  }
  end_at_once(hanoi::EXIT_TONE_FAILED);
}

// The start sequence of every run, live or rendered: the output opened, the
// terminal taken over where the run is drawn, the moves made, the output
// played out or its file completed, then released, and the terminal given
// back, on every way out, before the run's end is said.
int run(const RunRequest& request) {
  hanoi::Written listing = hanoi::Written::Out;
  hanoi::RunEnd end{hanoi::RunOutcome::Complete};
  std::unique_ptr<hanoi::RunView> view;
  // A render into standard output leaves it to the sound alone.
  if (request.render_path == "-") {
    hanoi::send_lines_to_standard_error();
  }
  {
    // Open the output: the device lines, the device, the file or the stream.
    const auto opened = open_output(request, device_line_writer(listing, request.quiet));
    if (!opened) {
      return fail_to_open(opened.error(), request, listing);
    }
    hanoi::RunOutput& output = **opened;
    // The run goes on without the HRTF it asked for, and says so once.
    if (const auto& refusal = output.hrtf_refusal()) {
      hanoi::report_no_hrtf(refusal->status);
    }
    // A run without moves has nothing to wait for.
    if (request.discs > 0) {
      output.wait_until_playing(report_start_wait);
    }
    // Take the terminal over where the run is drawn, after the device lines
    // and what was said of them, which stay on the normal screen.
    if (request.show && !hanoi::stop_requested()) {
      view = hanoi::RunView::open(request.discs, request.moves, request.pace);
    }
    // Make the moves, then play the output out or complete its file.
    end = output.finish(make_moves(output, request, view.get()));
    if (end.output_stopped) {
      end_without_release(view.get());
    }
  }
  // The output is released: give the terminal back, and say how the run
  // ended. A frame that could not be written has been said; it fails a run
  // that would have been complete.
  if (view && view->leave() == hanoi::Written::Failed && end.outcome == hanoi::RunOutcome::Complete) {
    end.outcome = hanoi::RunOutcome::OutputFailed;
  }
  return status_of(end, request);
}

// The status of a line that is all the program writes: --help, --version.
int status_of(hanoi::Written written) {
  return written == hanoi::Written::Failed ? hanoi::EXIT_FAILED : hanoi::EXIT_COMPLETE;
}

// The names that --device takes, one per line on standard output, each as
// it can be given back; the default one is said on standard error, so that
// every line of standard output is a name.
int list_devices() {
  const auto outputs = hanoi::list_outputs();
  if (!outputs) {
    hanoi::report_listing_failure(outputs.error().described(), hint_for(outputs.error()));
    return hanoi::EXIT_FAILED;
  }
  for (const std::string& name : outputs->names) {
    if (const hanoi::Written written = hanoi::print_line(name); written != hanoi::Written::Out) {
      return status_of(written);
    }
  }
  const std::optional<std::string>& default_name = outputs->default_name;
  if (outputs->names.empty()) {
    hanoi::report_no_outputs();
  } else if (default_name) {
    hanoi::report_default_output(*default_name);
  }
  return hanoi::EXIT_COMPLETE;
}

// What `act` returns, done with the libraries' own messages held back,
// unless the user asked to hear them.
template <typename Act>
int voiced(const hanoi::request::Voice& voice, Act act) {
  std::optional<hanoi::QuietLibraries> quiet;
  if (!voice.verbose) {
    quiet.emplace();
  }
  return act();
}

// What the command line asks for, done, and the status it ends with.
int act_on(const hanoi::Request& request) {
  struct Acting {
    int operator()(const hanoi::request::Help& /*help*/) const {
      return status_of(hanoi::print_line(hanoi::help_text()));
    }
    int operator()(const hanoi::request::Version& /*version*/) const {
      return status_of(hanoi::print_line("hanoi " HANOI_VERSION));
    }
    int operator()(const hanoi::request::ListDevices& list) const { return voiced(list.voice, list_devices); }
    int operator()(const hanoi::request::Play& play) const {
      return voiced(play.voice, [&play] {
        return run({play.discs, std::nullopt, play.device, play.stage, play.show, play.voice.quiet, play.pace,
                    play.moves});
      });
    }
    int operator()(const hanoi::request::Render& render) const {
      return voiced(render.voice, [&render] {
        return run({render.discs, render.path, std::nullopt, render.stage, false, render.voice.quiet, render.pace,
                    render.moves, render.format, render.jobs.value_or(hanoi::available_processors())});
      });
    }
    int operator()(const hanoi::request::Rejected& rejected) const {
      hanoi::report_rejected(rejected.why);
      return hanoi::EXIT_USAGE;
    }
  };
  return std::visit(Acting{}, request);
}

// Every end of the process but the stop thread's and end_at_once's goes
// through here: a stop request that has come ends it by its signal; else the
// stop thread finishes first (or ends it by a request that it has just
// taken).
int end(int status) {
  end_by_a_stop_request();
  hanoi::stop_taking_stop_requests();
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  hanoi::set_up_standard_streams();
  try {
    hanoi::start_taking_stop_requests();
    return end(act_on(hanoi::parse_command_line(std::span(argv, static_cast<std::size_t>(argc)))));
  } catch (const std::exception& error) {
    hanoi::report_unforeseen(error.what());
    return end(hanoi::EXIT_FAILED);
  }
}
