// hanoi: solves the Towers of Hanoi and plays a tone for every move.
//
//   hanoi [DISCS]
//
// Moves a tower of DISCS discs (8 without an argument) from peg 1 to peg 3,
// printing each move and sounding it through OpenAL's default output device.

#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/playback.hpp"
#include "audio/run_clock.hpp"
#include "command_line.hpp"
#include "console.hpp"
#include "exit_status.hpp"
#include "puzzle.hpp"
#include "stop.hpp"

namespace {

constexpr std::string_view HELP =
    "usage: hanoi [DISCS]\n"
    "\n"
    "Solves the Towers of Hanoi for DISCS discs (8 without the argument): moves the\n"
    "tower from peg 1 to peg 3, printing every move and playing a tone for it\n"
    "through OpenAL's default output device, pitched by the size of the disc.\n"
    "\n"
    "DISCS is a whole number from 0 to 4294967295, with an optional leading \"+\".\n"
    "\n"
    "Exit status:\n"
    "  0      the run is complete\n"
    "  1      the audio output could not be set up, or standard output could not\n"
    "         be written\n"
    "  2      a tone could not be started, or the output device was lost; the last\n"
    "         line of standard output says why\n"
    "  64     the command line cannot be used\n"
    "  128+N  the run was stopped by signal N (130 after Ctrl-C)\n"
    "\n"
    "Options:\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit";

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
  std::fprintf(stderr, "hanoi: usage: hanoi [DISCS] (hanoi --help says more)\n");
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

// The start sequence, from the settled count to the released output. A stop
// request ends it early; the output is released all the same, and only then
// does the request end the process.
int run(std::uint32_t disc_count) {
  hanoi::hold_stop_requests();
  std::optional<hanoi::StopRequest> stop;
  {
    const auto audio = hanoi::open_audio();
    if (!audio) {
      if (const auto request = hanoi::take_stop_request()) {
        hanoi::end_by(*request);
      }
      report_audio_failure(audio.error());
      return hanoi::EXIT_FAILED;
    }
    hanoi::wake_on_time();
    hanoi::RunClock clock;
    const hanoi::PuzzleRun puzzle{*audio, clock};
    const hanoi::RunOutcome outcome = puzzle.move_tower(disc_count, 1, 3, 1, disc_count);
    if (outcome == hanoi::RunOutcome::ToneFailed) {
      // As a failed tone always has: the output is left to the system.
      hanoi::exit_now(hanoi::EXIT_TONE_FAILED);
    }
    if (outcome == hanoi::RunOutcome::Complete) {
      hanoi::wait_for_play_out(*audio);
    }
    stop = hanoi::take_stop_request();
  }
  if (stop) {
    hanoi::end_by(*stop);
  }
  return hanoi::EXIT_COMPLETE;
}

}  // namespace

int main(int argc, char* argv[]) {
  hanoi::set_up_output();
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    hanoi::print_line(HELP);
    return hanoi::EXIT_COMPLETE;
  }
  if (first == "--version") {
    hanoi::print_line("hanoi " HANOI_VERSION);
    return hanoi::EXIT_COMPLETE;
  }
  const auto disc_count = argc > 1 ? hanoi::parse_disc_count(first) : hanoi::DEFAULT_DISC_COUNT;
  if (!disc_count) {
    report_bad_argument(argv[1]);
    return hanoi::EXIT_USAGE;
  }
  try {
    return run(*disc_count);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "hanoi: %s\n", error.what());
    return hanoi::EXIT_FAILED;
  }
}
