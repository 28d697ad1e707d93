// hanoi: solves the Towers of Hanoi and plays a tone for every move.
//
//   hanoi [--render FILE] [DISCS]
//
// Moves a tower of DISCS discs (8 without an argument) from peg 1 to peg 3,
// printing each move and sounding it through OpenAL's default output device,
// or into the sound file FILE, as fast as it can be mixed.

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/live_timing.hpp"
#include "audio/playback.hpp"
#include "audio/render.hpp"
#include "audio/run_clock.hpp"
#include "audio/sound_file.hpp"
#include "command_line.hpp"
#include "console.hpp"
#include "exit_status.hpp"
#include "puzzle.hpp"
#include "stop.hpp"
#include "tower_moves.hpp"

namespace {

constexpr std::string_view HELP =
    "usage: hanoi [--render FILE] [DISCS]\n"
    "\n"
    "Solves the Towers of Hanoi for DISCS discs (8 without the argument): moves the\n"
    "tower from peg 1 to peg 3, printing every move and playing a tone for it\n"
    "through OpenAL's default output device, pitched by the size of the disc.\n"
    "With --render, the same run goes into the sound file FILE instead, as fast\n"
    "as it can be mixed; its extension names the format (.wav, .flac, .ogg, ...).\n"
    "\n"
    "DISCS is a whole number from 0 to 4294967295, with an optional leading \"+\".\n"
    "\n"
    "Exit status:\n"
    "  0      the run is complete\n"
    "  1      the audio output could not be set up, or standard output or FILE could\n"
    "         not be written\n"
    "  2      a tone could not be started, or the output device was lost; the last\n"
    "         line of standard output says why\n"
    "  64     the command line cannot be used\n"
    "  128+N  the run was stopped by signal N (130 after Ctrl-C)\n"
    "\n"
    "Options:\n"
    "  --render FILE, --render=FILE\n"
    "              write the run's sound to FILE rather than play it\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit";

constexpr const char* USAGE_LINE = "hanoi: usage: hanoi [--render FILE] [DISCS] (hanoi --help says more)\n";

// An option the program does not know, or a disc count it cannot read, and
// the usage after either.
void report_bad_argument(const char* argument) {
  const std::string quoted = hanoi::quote_argument(argument);
  if (hanoi::looks_like_option(argument)) {
    std::fprintf(stderr, "hanoi: unknown option \"%s\"\n", quoted.c_str());
  } else {
    std::fprintf(stderr, "hanoi: invalid disc count \"%s\": expected a whole number from 0 to 4294967295\n",
                 quoted.c_str());
  }
  std::fputs(USAGE_LINE, stderr);
}

// What to try when the audio output cannot be opened, where there is something to try.
const char* hint_for(const hanoi::AudioError& error) {
  switch (error.kind) {
    case hanoi::AudioErrorKind::LoadFailure:
#ifdef _WIN32
      return "install a complete OpenAL 1.1 library such as OpenAL Soft, "
             "or put its soft_oal.dll beside hanoi.exe";
#else
      return "install a complete OpenAL 1.1 library such as OpenAL Soft "
             "(on Debian and Ubuntu: apt-get install libopenal1)";
#endif
    case hanoi::AudioErrorKind::BadDevice:
      return "no sound output device could be opened; to run without one, set "
             "ALSOFT_DRIVERS=null for silence, or see \"Running without a sound card\" "
             "in hanoi(1) for writing the sound to a WAV file";
    default:
      return nullptr;
  }
}

// What the error's datum adds to its text: the code of an unknown AL or ALC
// error, the version of a refused device.
std::string detail_of(const hanoi::AudioError& error) {
  if (const auto* code = std::get_if<std::int32_t>(&error.datum)) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), " (code 0x%X)", static_cast<unsigned>(*code));
    return text.data();
  }
  if (const auto* version = std::get_if<hanoi::DeviceVersion>(&error.datum)) {
    return " (the device offers ALC " + std::to_string(version->major) + "." + std::to_string(version->minor) +
           ", 1.1 or a later 1.x is needed)";
  }
  return "";
}

void report_audio_failure(const hanoi::AudioError& error) {
  std::fprintf(stderr, "hanoi: cannot open audio output: %s%s\n", std::string(error.text()).c_str(),
               detail_of(error).c_str());
  if (const char* hint = hint_for(error)) {
    std::fprintf(stderr, "hanoi: %s\n", hint);
  }
}

// A writer of the device lines to standard output that notes in `listing`
// how the last one went, and refuses the rest once one did not get out.
hanoi::DeviceLineWriter device_line_writer(hanoi::Written& listing) {
  return [&listing](std::string_view line) {
    listing = hanoi::print_line(line);
    return listing == hanoi::Written::Out;
  };
}

// Reports why the audio output could not be opened, unless a device line
// that did not get out has said so already, or a stop request cancelled the
// set-up.
int fail_to_open(const hanoi::AudioError& error, hanoi::Written listing) {
  if (listing == hanoi::Written::Out && !hanoi::stop_requested()) {
    report_audio_failure(error);
  }
  return hanoi::EXIT_FAILED;
}

// The moves of the run, each sounded on `audio` and waited for on `clock`.
hanoi::RunOutcome make_moves(const hanoi::AudioContext& audio, hanoi::RunClock& clock, std::uint32_t disc_count) {
  const hanoi::PuzzleRun puzzle{audio, clock};
  return puzzle.move_tower(disc_count, 1, 3, 1, disc_count);
}

// Says why a live run has not made its first move yet, once it has waited long.
void report_start_wait(hanoi::StartWait wait) {
  switch (wait) {
    case hanoi::StartWait::Long:
      std::fputs("hanoi: waiting for the sound output to start playing: it has taken no sound yet\n", stderr);
      return;
    case hanoi::StartWait::GivenUp:
      std::fprintf(stderr, "hanoi: the sound output has not started playing in %lld s; the moves go on without it\n",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(hanoi::LONGEST_START_WAIT).count()));
      return;
  }
}

// The status that a live run ends the process with, once its output is
// released.
int status_of(hanoi::RunOutcome outcome) {
  switch (outcome) {
    case hanoi::RunOutcome::Complete:
    case hanoi::RunOutcome::Stopped: return hanoi::EXIT_COMPLETE;
    case hanoi::RunOutcome::ToneFailed: return hanoi::EXIT_TONE_FAILED;
    case hanoi::RunOutcome::OutputFailed: return hanoi::EXIT_FAILED;
  }
  return hanoi::EXIT_FAILED;
}

// The status of a line that is all the program writes: --help, --version.
int status_of(hanoi::Written written) {
  return written == hanoi::Written::Failed ? hanoi::EXIT_FAILED : hanoi::EXIT_COMPLETE;
}

// The start sequence of a live run, from the settled count to the released
// output, which is released as `audio` goes, on every way out. A stop
// request ends the run early, and end() then ends the process by it.
int play(std::uint32_t disc_count) {
  hanoi::Written listing = hanoi::Written::Out;
  const auto audio = hanoi::open_audio(device_line_writer(listing));
  if (!audio) {
    return fail_to_open(audio.error(), listing);
  }
  hanoi::wake_on_time();
  if (disc_count > 0) {
    hanoi::wait_until_output_plays(*audio, report_start_wait);
  }
  hanoi::RunClock clock;
  const hanoi::RunOutcome outcome = make_moves(*audio, clock, disc_count);
  if (outcome == hanoi::RunOutcome::Complete) {
    hanoi::wait_for_play_out(*audio, clock);
  }
  hanoi::begin_release();
  return status_of(outcome);
}

void report_file_failure(const std::string& path, std::string_view reason) {
  std::fprintf(stderr, "hanoi: cannot write \"%s\": %s\n", hanoi::quote_argument(path).c_str(),
               std::string(reason).c_str());
}

int report_unwritable_format(const std::string& path, const std::vector<std::string>& extensions) {
  std::string known;
  for (const std::string& extension : extensions) {
    known += (known.empty() ? "." : ", .") + extension;
  }
  std::fprintf(stderr,
               "hanoi: cannot render into \"%s\": its extension names no format that libsndfile can write\n"
               "hanoi: the extensions it can write: %s\n",
               hanoi::quote_argument(path).c_str(), known.c_str());
  return hanoi::EXIT_USAGE;
}

int report_missing_sound_library(const hanoi::AudioError& error) {
  std::fprintf(stderr, "hanoi: cannot render: libsndfile could not be loaded: %s\n",
               std::string(error.text()).c_str());
#ifdef _WIN32
  std::fprintf(stderr, "hanoi: install libsndfile for Windows and put its sndfile.dll beside hanoi.exe\n");
#endif
  return hanoi::EXIT_FAILED;
}

// The frames of a whole run of `moves` moves, as many as 64 bits count.
std::uint64_t run_frames(std::uint64_t moves) {
  constexpr std::uint64_t MOST_MOVES = UINT64_MAX / hanoi::FILE_RATE / hanoi::MOVE_MS;
  return moves > MOST_MOVES ? UINT64_MAX : hanoi::frame_at(moves * hanoi::MOVE_MS);
}

// Completes the render's file, unless its frames could not all be written;
// why not, where not.
std::optional<hanoi::AudioError> complete(hanoi::Render& render) {
  if (render.failure()) {
    return render.failure();
  }
  if (auto finished = render.finish(); !finished) {
    return std::move(finished.error());
  }
  return std::nullopt;
}

// The start sequence of a render into `path`: the same run as a live one, on
// a loopback device whose mix goes into the file. The file's format is
// settled first, before any audio or file is touched, and the file is made
// before the audio is opened. The file is complete
// and in place at the end of the run and after a stop request; when the run
// fails, it is not, and an earlier file at `path` stays as it was.
int render(const std::string& path, std::uint32_t disc_count) {
  const auto library = hanoi::SoundLibrary::load();
  if (!library) {
    return report_missing_sound_library(library.error());
  }
  const std::uint64_t moves = hanoi::number_of_moves(disc_count);
  const auto format = library->format_for(path, run_frames(moves));
  if (!format) {
    return report_unwritable_format(path, library->writable_extensions());
  }
  std::optional<hanoi::AudioError> failure;
  int status = hanoi::EXIT_COMPLETE;
  {
    // The file first, so that a folder that cannot be written is said before
    // any device line; it goes again on every way out until it is finished.
    auto file = library->create(path, *format);
    if (!file) {
      report_file_failure(path, file.error().text());
      return hanoi::EXIT_FAILED;
    }
    hanoi::Written listing = hanoi::Written::Out;
    const auto audio = hanoi::open_loopback_audio(device_line_writer(listing), format->samples);
    if (!audio) {
      return fail_to_open(audio.error(), listing);
    }
    hanoi::Render render(*audio, format->samples, std::move(*file), moves, hanoi::MOVE_MS);
    hanoi::RunClock clock(render);
    const hanoi::RunOutcome outcome = make_moves(*audio, clock, disc_count);
    // Completing the file belongs to the release, and has its time.
    hanoi::begin_release();
    status = status_of(outcome);
    // A tone or a line that failed leaves the file out.
    if (status == hanoi::EXIT_COMPLETE) {
      failure = complete(render);
    }
  }
  if (status == hanoi::EXIT_TONE_FAILED) {
    report_file_failure(path, "a tone could not be played (see the last line of standard output)");
  }
  if (failure) {
    report_file_failure(path, failure->text());
    status = hanoi::EXIT_FAILED;
  }
  return status;
}

// What the command line asks for, done, and the status it ends with.
int act_on(std::span<char*> arguments) {
  const auto argc = arguments.size();
  const std::string_view first = argc > 1 ? arguments[1] : "";
  if (first == "--help" || first == "-h") {
    return status_of(hanoi::print_line(HELP));
  }
  if (first == "--version") {
    return status_of(hanoi::print_line("hanoi " HANOI_VERSION));
  }
  // --render FILE or --render=FILE, before the count.
  std::optional<std::string> render_path;
  std::size_t count_index = 1;
  if (first == "--render" || first.starts_with("--render=")) {
    render_path = first == "--render" ? (argc > 2 ? arguments[2] : "") : std::string(first.substr(9));
    count_index = first == "--render" ? 3 : 2;
    if (render_path->empty()) {
      std::fprintf(stderr, "hanoi: --render needs the name of the file to write\n%s", USAGE_LINE);
      return hanoi::EXIT_USAGE;
    }
  }
  const auto disc_count =
      argc > count_index ? hanoi::parse_disc_count(arguments[count_index]) : hanoi::DEFAULT_DISC_COUNT;
  if (!disc_count) {
    report_bad_argument(arguments[count_index]);
    return hanoi::EXIT_USAGE;
  }
  return render_path ? render(*render_path, *disc_count) : play(*disc_count);
}

// Every end of the process but the stop thread's goes through here: a stop
// request that has come ends it by its signal, whatever else happened.
int end(int status) {
  if (const auto request = hanoi::stop_request()) {
    hanoi::end_by(*request);
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  hanoi::set_up_standard_streams();
  try {
    hanoi::start_taking_stop_requests();
    return end(act_on(std::span(argv, static_cast<std::size_t>(argc))));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "hanoi: %s\n", error.what());
    return end(hanoi::EXIT_FAILED);
  }
}
