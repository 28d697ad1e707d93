// Standard output of the run: the move lines, the device lines and the failure
// line. Every line is out, up to its line feed, before the call returns, and
// none is written once a stop has been requested (stop.hpp).
#pragma once

#include <string_view>

#include "written.hpp"

namespace hanoi {

// Sets the standard streams up before anything else is done: one that is
// closed is opened on the null device, so that no file the program opens
// later takes its number (and an error message lands in it). On Windows
// standard output is put in binary mode, so that every line ends in a single
// line feed there too rather than in a carriage return and a line feed.
void set_up_standard_streams();

// Writes `text` and a line feed to standard output (or standard error, once
// send_lines_to_standard_error has been called), so that the line is out
// before anything that follows it. A pipe whose reader has gone is a stop
// request, unless SIGPIPE was ignored from the start.
[[nodiscard]] Written print_line(std::string_view text);

// Has print_line write the run's lines to standard error from now on, for a
// run whose standard output carries its sound (a render into "-").
void send_lines_to_standard_error();

// Whether standard error is a terminal that the run's lines do not go to: a
// run whose lines go to a file or a pipe, watched on the terminal.
[[nodiscard]] bool watched_apart_from_the_moves();

}  // namespace hanoi
