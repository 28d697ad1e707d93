// The program's exit statuses, as the README's table lists them. A run that a
// signal stops ends by that signal, which a shell shows as 128 + its number.
#pragma once

namespace hanoi {

// Every move was printed and sounded (or rendered); also --help and --version.
inline constexpr int EXIT_COMPLETE = 0;
// The audio output could not be set up, standard output or a render's file
// could not be written, libsndfile could not be loaded for a render, or
// something else failed before or between the moves.
inline constexpr int EXIT_FAILED = 1;
// A tone could not be started, or the output device was lost during one: the
// failure line is the last on standard output.
inline constexpr int EXIT_TONE_FAILED = 2;
// The command line cannot be used (BSD's EX_USAGE), a render's file included:
// its extension names no format that can be written.
inline constexpr int EXIT_USAGE = 64;

}  // namespace hanoi
