// Runs a program as a child process and collects what it did: its exit status
// and everything it wrote to standard output and standard error.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hanoi::testing {

// The emulator that runs the build's own programs here, qemu-user in a cross
// build, or empty where they run natively. Programs of the build are started
// under it by the functions below.
inline constexpr std::string_view EMULATOR = HANOI_TEST_EMULATOR;

// The environment that has OpenAL Soft play on its silent null backend, with
// no configuration file of the user's or the system's to change that.
inline const std::map<std::string, std::string> NULL_BACKEND{{"ALSOFT_DRIVERS", "null"},
                                                             {"ALSOFT_CONF", "/dev/null"}};

struct ProcessOptions {
  std::vector<std::string> arguments{};              // after the program's name
  std::vector<std::string> launcher{};               // what starts the program, such as {"/usr/bin/nohup"}
  std::map<std::string, std::string> environment{};  // set on top of the test's own
  std::vector<std::string> unset_environment{};      // removed from it
  std::optional<std::string> stdout_path{};          // write standard output to this file instead
  bool append_to_stdout_path = false;               // after what it holds, rather than in its place
  bool close_stderr = false;                        // start with standard error closed
  bool own_process_group = false;                   // lead a process group, as a shell's job does
  std::chrono::milliseconds timeout{60'000};        // a hang guard, not a measurement
};

struct ProcessResult {
  int exit_status = -1;  // the status, or -1 when the process was killed by a signal
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;
  std::string out;
  std::string err;
};

// A started child whose standard output (unless it goes to a file) and
// standard error come through pipes, read as the methods below wait. The
// child is killed and waited for when this goes, if it still runs.
class RunningProcess {
 public:
  RunningProcess(const std::string& program, const ProcessOptions& options);
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;
  ~RunningProcess();

  pid_t pid() const { return pid_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

  // Reads until standard output holds `lines` complete lines, both streams
  // close or `timeout` passes. True when the lines are there.
  [[nodiscard]] bool wait_for_lines(std::size_t lines, std::chrono::milliseconds timeout);
  // Reads for `duration`, or until both streams close.
  void read_for(std::chrono::milliseconds duration);
  // Whether either stream is still open, so that there may be more to read.
  [[nodiscard]] bool streams_open() const { return stdout_.fd >= 0 || stderr_.fd >= 0; }

  // Closes the test's end of the child's standard output, as a reader that
  // has had enough does.
  void close_stdout();

  // Sends `number` to the child, or to its process group (own_process_group),
  // as a terminal sends Ctrl-C to the job in the foreground.
  void send(int number) const;
  void send_to_group(int number) const;

  // Reads until both streams close, then waits for the child. Past the
  // options' time-out, counted from the start, it kills the child instead.
  [[nodiscard]] ProcessResult finish();

 private:
  struct Stream {
    int fd = -1;
    std::string* into = nullptr;
  };
  template <typename KeepGoing>
  bool pump(std::chrono::steady_clock::time_point deadline, KeepGoing keep_going);
  static void drain(Stream& stream);
  void wait(ProcessResult& result);

  Stream stdout_;
  Stream stderr_;
  std::string out_;
  std::string err_;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point deadline_;
};

ProcessResult run_process(const std::string& program, const ProcessOptions& options = {});

// The command that starts a program, through its launcher if it has one.
// Under a cross build's emulator (qemu-user, with no binfmt handler
// registered to start a foreign program by itself), a program built for the
// machine this test is built for runs as the emulator's argument, and the
// dynamic loader's variables go to it through the emulator's -E: left in the
// environment, the host's loader would apply them to the emulator.
struct Command {
  std::vector<std::string> arguments;  // the first the program that is started
  std::vector<std::string> environment;
};
Command command_for(const std::string& program, const ProcessOptions& options);

// Pointers to `strings`, followed by a null pointer, as execve takes them.
std::vector<char*> pointers_to(std::vector<std::string>& strings);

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
