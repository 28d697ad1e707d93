// Runs a program as a child process and collects what it did: its exit status
// and everything it wrote to standard output and standard error.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hanoi::testing {

struct ProcessOptions {
  std::vector<std::string> arguments;               // after the program's name
  std::map<std::string, std::string> environment;   // set on top of the test's own
  std::vector<std::string> unset_environment;       // removed from it
  std::optional<std::string> stdout_path;           // write standard output to this file instead
  std::chrono::milliseconds timeout{60'000};        // a hang guard, not a measurement
};

struct ProcessResult {
  int exit_status = -1;  // the status, or -1 when the process was killed by a signal
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;
  std::string out;
  std::string err;
};

ProcessResult run_process(const std::string& program, const ProcessOptions& options = {});

// Starts the program and reads its standard output until `lines` complete lines
// have arrived, then kills it. Returns those lines and how long the first one
// took to arrive, or nothing when the program ended or timed out before.
struct FirstLines {
  std::vector<std::string> lines;
  std::chrono::steady_clock::duration first_line_after;
};
std::optional<FirstLines> read_first_lines(const std::string& program, const ProcessOptions& options,
                                           std::size_t lines);

// Splits text into its lines, each without its line feed.
std::vector<std::string> split_lines(const std::string& text);

}  // namespace hanoi::testing
