/*
 * Starts a child with posix_spawn and gathers what it writes through pipes. RunningProcess takes
 * its argv and environment from command_for, gives the pipes' write ends to the child and keeps
 * the read ends in two Streams, whose bytes pump and drain append to out_ and err_. Nothing is
 * read between calls, so a child that fills a pipe blocks until a reading method runs. finish
 * comes last: it reaps the child and sets pid_ to -1, which leaves the destructor nothing to kill.
 */
#include "support/process.hpp"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <utility>

extern char** environ;

namespace hanoi::testing {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what, int error = errno) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

// A posix_spawn call's result, which is the error itself rather than errno.
void check_spawn_call(int result, const char* what) {
  if (result != 0) {
    fail(what, result);
  }
}

// Later sources win: the test's environment, then the removals, then the options' own values. With
// A=1 inherited, A unset and A=2 in the options, the child gets A=2.
std::vector<std::string> child_environment(const ProcessOptions& options) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string_view::npos) {
      // Split at the first equals sign, so A=b=c gives A the value b=c. Of two entries with one
      // name, emplace keeps the first.
      variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
  }
  for (const auto& name : options.unset_environment) {
    variables.erase(name);
  }
  for (const auto& [name, value] : options.environment) {
    variables[name] = value;
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) {
    entries.push_back(name + "=" + value);
  }
  return entries;
}

// What an ELF header says a program is for: its class, byte order and
// machine. Empty for what is not ELF, such as a script.
std::string elf_machine(const std::string& path) {
  // A file shorter than this header fails the read below and counts as not ELF.
  std::array<char, sizeof(Elf64_Ehdr)> header{};
  std::ifstream file(path, std::ios::binary);
  file.read(header.data(), header.size());
  if (!file || !std::string_view(header.data(), SELFMAG).starts_with(ELFMAG)) {
    return {};
  }
  const auto at = [&](std::size_t offset, std::size_t size) { return std::string(header.data() + offset, size); };
  // EI_CLASS is followed by the byte order, hence two bytes. e_machine has the same offset in
  // 32-bit and 64-bit headers, and since the bytes are only compared, their order needs no
  // conversion.
  return at(EI_CLASS, 2) + at(offsetof(Elf64_Ehdr, e_machine), sizeof(Elf64_Half));
}


// Owns both ends, where -1 marks one that is given away. The test's write end must close once the
// child has its copy, or the read end would never report the end of the output.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    std::array<int, 2> ends{};
    // With O_CLOEXEC the child keeps only the copy that dup2 makes on its standard stream. If it
    // also held a read end, closing the test's would not give it SIGPIPE.
    if (pipe2(ends.data(), O_CLOEXEC) != 0) fail("pipe");
    read_end = ends[0];
    write_end = ends[1];
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
  int take_read_end() { return std::exchange(read_end, -1); }
};

// A list of steps that the child carries out in the order they were added, before the program
// starts; the test's own descriptors stay as they are.
class SpawnFileActions {
 public:
  SpawnFileActions() { check_spawn_call(posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init"); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }

  void open(int fd, const std::string& path, int flags) {
    check_spawn_call(posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0644),
                     "posix_spawn_file_actions_addopen");
  }
  void close(int fd) {
    check_spawn_call(posix_spawn_file_actions_addclose(&actions_, fd), "posix_spawn_file_actions_addclose");
  }
  void dup2(int from, int to) {
    check_spawn_call(posix_spawn_file_actions_adddup2(&actions_, from, to), "posix_spawn_file_actions_adddup2");
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// The child starts as a shell would start it: no signal blocked, and the
// stop signals with their default actions whatever the test runner set.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(bool own_process_group) {
    check_spawn_call(posix_spawnattr_init(&attributes_), "posix_spawnattr_init");
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // exec resets handled signals by itself but leaves ignored ones ignored, so these have to be
    // named.
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
      sigaddset(&defaults, number);
    }
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (own_process_group) {
      flags |= POSIX_SPAWN_SETPGROUP;
      // Group 0 means a new group whose id is the child's own pid, which send_to_group counts on.
      check_spawn_call(posix_spawnattr_setpgroup(&attributes_, 0), "posix_spawnattr_setpgroup");
    }
    check_spawn_call(posix_spawnattr_setsigmask(&attributes_, &none), "posix_spawnattr_setsigmask");
    check_spawn_call(posix_spawnattr_setsigdefault(&attributes_, &defaults), "posix_spawnattr_setsigdefault");
    // The mask, the defaults and the group set above take effect only through these flags.
    check_spawn_call(posix_spawnattr_setflags(&attributes_, flags), "posix_spawnattr_setflags");
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
};

}  // namespace

// The pointers lead into the strings' own buffers, so `strings` must outlive them and stay
// unchanged meanwhile.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// The order is launcher, emulator, its -E pairs, program, arguments. With the launcher
// /usr/bin/nohup, an emulator and LD_PRELOAD=x set, program p with the argument draw becomes:
// /usr/bin/nohup, emulator, -E, LD_PRELOAD=x, p, draw.
Command command_for(const std::string& program, const ProcessOptions& options) {
  Command command{options.launcher, child_environment(options)};
  // A script gives an empty string and a program for another machine gives different bytes, so
  // both start without the emulator.
  if (!EMULATOR.empty() && elf_machine(program) == elf_machine("/proc/self/exe")) {
    command.arguments.emplace_back(EMULATOR);
    const auto for_the_loader = [](const std::string& entry) {
      return entry.starts_with("LD_PRELOAD=") || entry.starts_with("LD_LIBRARY_PATH=");
    };
    for (const auto& entry : command.environment) {
      if (for_the_loader(entry)) {
        command.arguments.insert(command.arguments.end(), {"-E", entry});
      }
    }
    std::erase_if(command.environment, for_the_loader);
  }
  command.arguments.push_back(program);
  command.arguments.insert(command.arguments.end(), options.arguments.begin(), options.arguments.end());
  return command;
}

RunningProcess::RunningProcess(const std::string& program, const ProcessOptions& options)
    : deadline_(Clock::now() + options.timeout) {
  auto command = command_for(program, options);
  auto argv = pointers_to(command.arguments);
  auto envp = pointers_to(command.environment);

  Pipe out;
  Pipe err;
  SpawnFileActions actions;
  actions.open(STDIN_FILENO, "/dev/null", O_RDONLY);
  // With a file, the pipe for standard output goes unused and stdout_.fd stays -1, so pump does
  // not wait for it.
  if (options.stdout_path) {
    actions.open(STDOUT_FILENO, *options.stdout_path,
                 O_WRONLY | O_CREAT | (options.append_to_stdout_path ? O_APPEND : O_TRUNC));
  } else {
    actions.dup2(out.write_end, STDOUT_FILENO);
  }
  if (options.close_stderr) {
    actions.close(STDERR_FILENO);
  } else {
    actions.dup2(err.write_end, STDERR_FILENO);
  }
  const SpawnAttributes attributes(options.own_process_group);
  // posix_spawn does not search PATH, so the first argument, be it launcher, emulator or program,
  // has to be a path.
  check_spawn_call(posix_spawn(&pid_, argv.front(), actions.get(), attributes.get(), argv.data(), envp.data()),
                   ("posix_spawn " + command.arguments.front()).c_str());
  // The read ends move to the members; the write ends close as `out` and `err` go out of scope,
  // which lets the end of the child's output be seen.
  if (!options.stdout_path) {
    stdout_ = {out.take_read_end(), &out_};
  }
  if (!options.close_stderr) {
    stderr_ = {err.take_read_end(), &err_};
  }
}

RunningProcess::~RunningProcess() {
  for (const Stream* stream : {&stdout_, &stderr_}) {
    if (stream->fd >= 0) ::close(stream->fd);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ProcessResult ignored;
    wait(ignored);
  }
}

// False means that the deadline passed; true, that `keep_going` declined or both streams closed.
// `keep_going` is asked before each poll, so output already held can satisfy it without a read.
// Time left is cut to whole milliseconds: 0.4 ms counts as none.
template <typename KeepGoing>
bool RunningProcess::pump(Clock::time_point deadline, KeepGoing keep_going) {
  while ((stdout_.fd >= 0 || stderr_.fd >= 0) && keep_going()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return false;
    }
    // poll skips a negative descriptor and reports no events for it, so a closed stream needs no
    // case of its own.
    std::array<pollfd, 2> fds{{{stdout_.fd, POLLIN, 0}, {stderr_.fd, POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      fail("poll");
    }
    if (ready > 0) {
      // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and drain must
      // then read the end to close the stream.
      if (fds[0].revents != 0) drain(stdout_);
      if (fds[1].revents != 0) drain(stderr_);
    }
  }
  return true;
}

// Makes one read per call, after poll has reported the stream. An end or an error closes it and
// leaves -1, which is how pump learns that it is done; EINTR leaves it open for the next round.
void RunningProcess::drain(Stream& stream) {
  std::array<char, 65'536> chunk{};
  const ssize_t got = ::read(stream.fd, chunk.data(), chunk.size());
  if (got > 0) {
    stream.into->append(chunk.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || (got < 0 && errno != EINTR)) {
    ::close(std::exchange(stream.fd, -1));
  }
}

// The lines are counted again after pump, whose true may also mean that the streams closed too
// early. "a\nb" holds one complete line.
bool RunningProcess::wait_for_lines(std::size_t lines, std::chrono::milliseconds timeout) {
  const auto complete = [&] { return static_cast<std::size_t>(std::count(out_.begin(), out_.end(), '\n')); };
  pump(Clock::now() + timeout, [&] { return complete() < lines; });
  return complete() >= lines;
}

void RunningProcess::read_for(std::chrono::milliseconds duration) {
  pump(Clock::now() + duration, [] { return true; });
}

// The -1 takes the stream out of pump, so finish then waits for standard error alone.
void RunningProcess::close_stdout() {
  if (stdout_.fd >= 0) {
    ::close(std::exchange(stdout_.fd, -1));
  }
}

// Call this before finish: afterwards pid_ is -1, which kill takes as every process it may signal.
void RunningProcess::send(int number) const {
  if (::kill(pid_, number) != 0) fail("kill");
}

void RunningProcess::send_to_group(int number) const {
  if (::kill(-pid_, number) != 0) fail("kill");
}

// Sets only the field that applies: exit 3 gives exit_status 3 and signal 0, while SIGKILL gives
// -1 and 9. pid_ is cleared because the system may reuse a reaped pid.
void RunningProcess::wait(ProcessResult& result) {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

// Reads before it waits, since a child blocked on a full pipe would never end. After a time-out
// the output read so far is still returned.
ProcessResult RunningProcess::finish() {
  ProcessResult result;
  if (!pump(deadline_, [] { return true; })) {
    result.timed_out = true;
    ::kill(pid_, SIGKILL);
  }
  wait(result);
  result.out = out_;
  result.err = err_;
  return result;
}

ProcessResult run_process(const std::string& program, const ProcessOptions& options) {
  return RunningProcess(program, options).finish();
}

// One time-out covers both waits: of 60,000 ms, a first line after 200 ms leaves 59,800 for the
// rest. Leaving the function destroys `child`, which kills the program.
std::optional<FirstLines> read_first_lines(const std::string& program, const ProcessOptions& options,
                                           std::size_t lines) {
  // Taken before the start, so first_line_after includes starting the program.
  const auto started = Clock::now();
  RunningProcess child(program, options);
  if (lines == 0) {
    return FirstLines{{}, Clock::duration::zero()};
  }
  if (!child.wait_for_lines(1, options.timeout)) {
    return std::nullopt;
  }
  const auto first_line_after = Clock::now() - started;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(options.timeout - first_line_after);
  if (!child.wait_for_lines(lines, left)) {
    return std::nullopt;
  }
  auto got = split_lines(child.out());
  // One read may bring more lines than asked for. At least `lines` are there by now, so this only
  // cuts, as from 5 to 3.
  got.resize(lines);
  return FirstLines{std::move(got), first_line_after};
}

// Text after the last line feed is left out: "a\n\nb" gives "a" and an empty line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

}  // namespace hanoi::testing
