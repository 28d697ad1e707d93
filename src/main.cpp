// hanoi: solves the Towers of Hanoi and plays a tone for every move.
//
//   hanoi [DISCS]
//
// Moves a tower of DISCS discs (8 without an argument) from peg 1 to peg 3,
// printing each move and sounding it through OpenAL's default output device.

#include <cstdio>
#include <exception>
#include <string>

#include "audio/audio_context.hpp"
#include "audio/audio_error.hpp"
#include "audio/playback.hpp"
#include "command_line.hpp"
#include "console.hpp"
#include "exit_status.hpp"
#include "puzzle.hpp"

namespace {

void report_bad_argument(const char* argument) {
  std::fprintf(stderr,
               "hanoi: invalid disc count \"%s\": expected a whole number from 0 to 4294967295\n"
               "usage: hanoi [DISCS]\n",
               hanoi::quote_argument(argument).c_str());
}

// What to try when the audio output cannot be opened, where there is something to try.
const char* hint_for(const hanoi::AudioError& error) {
  switch (error.kind) {
    case hanoi::AudioErrorKind::LoadFailure:
#ifdef _WIN32
      return "hanoi needs a complete OpenAL 1.1 library such as OpenAL Soft: install it, "
             "or put its soft_oal.dll beside hanoi.exe";
#else
      return "hanoi needs a complete OpenAL 1.1 library such as OpenAL Soft "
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

void report_audio_failure(const hanoi::AudioError& error) {
  std::string message(error.text());
  if (const auto* version = std::get_if<hanoi::DeviceVersion>(&error.datum)) {
    message += " (the device offers ALC " + std::to_string(version->major) + "." +
               std::to_string(version->minor) + ", 1.1 or a later 1.x is needed)";
  }
  std::fprintf(stderr, "hanoi: cannot open audio output: %s\n", message.c_str());
  if (const char* hint = hint_for(error)) {
    std::fprintf(stderr, "hanoi: %s\n", hint);
  }
}

int run(std::uint32_t disc_count) {
  const auto audio = hanoi::open_audio();
  if (!audio) {
    report_audio_failure(audio.error());
    return hanoi::EXIT_FAILED;
  }
  hanoi::wake_on_time();
  const hanoi::PuzzleRun puzzle{*audio};
  puzzle.move_tower(disc_count, 1, 3, 1, disc_count);
  return hanoi::EXIT_COMPLETE;
}

}  // namespace

int main(int argc, char* argv[]) {
  hanoi::set_up_output();
  const auto disc_count = argc > 1 ? hanoi::parse_disc_count(argv[1]) : hanoi::DEFAULT_DISC_COUNT;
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
