// Standard output of the run: the move lines, the device lines and the failure
// line. Every line is out, up to its line feed, before the call returns.
#pragma once

#include <string_view>

namespace hanoi {

// Sets standard output up for the run's lines before anything is written: on
// Windows it is put in binary mode, so that every line ends in a single line
// feed there too rather than in a carriage return and a line feed.
void set_up_output();

// Writes `text` and a line feed to standard output and flushes it, so that the
// line is out before anything that follows it. A run whose lines cannot
// be written has nothing left to do, so when the line does not get out this
// reports why on standard error and ends the process with EXIT_FAILED; but a
// pipe whose reader has gone leaves a stop request (stop.hpp) instead.
void print_line(std::string_view text);

// Flushes standard output and ends the process at once with `status`,
// leaving every open resource to the operating system.
[[noreturn]] void exit_now(int status);

}  // namespace hanoi
