#include "support/process.hpp"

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
#include <stdexcept>
#include <string_view>
#include <utility>

extern char** environ;

namespace hanoi::testing {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<std::string> child_environment(const ProcessOptions& options) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string_view::npos) {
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

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) fail("pipe");
    read_end = ends[0];
    write_end = ends[1];
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() { if (read_end >= 0) ::close(std::exchange(read_end, -1)); }
  void close_write() { if (write_end >= 0) ::close(std::exchange(write_end, -1)); }
};

// A started child whose standard output and standard error come through pipes.
class Child {
 public:
  Child(const std::string& program, const ProcessOptions& options) {
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), options.arguments.begin(), options.arguments.end());
    auto env_strings = child_environment(options);
    auto argv = pointers_to(argv_strings);
    auto envp = pointers_to(env_strings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.stdout_path) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdout_path->c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
      posix_spawn_file_actions_adddup2(&actions, out_.write_end, STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, err_.write_end, STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      errno = spawned;
      fail("posix_spawn " + program);
    }
    out_.close_write();
    err_.close_write();
    if (options.stdout_path) {
      out_.close_read();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }

  // Reads whatever has arrived until `keep_going` says stop, both streams are
  // closed, or the deadline passes. Returns false on the deadline.
  template <typename KeepGoing>
  bool pump(Clock::time_point deadline, std::string& out, std::string& err, KeepGoing keep_going) {
    while ((out_.read_end >= 0 || err_.read_end >= 0) && keep_going()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return false;
      }
      std::array<pollfd, 2> fds{{{out_.read_end, POLLIN, 0}, {err_.read_end, POLLIN, 0}}};
      if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) {
        fail("poll");
      }
      drain(fds[0], out_, out);
      drain(fds[1], err_, err);
    }
    return true;
  }

  void kill() { ::kill(pid_, SIGKILL); }

  void wait(ProcessResult* result = nullptr) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (result == nullptr) {
      return;
    }
    if (WIFEXITED(status)) {
      result->exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result->signal = WTERMSIG(status);
    }
  }

 private:
  static void drain(const pollfd& fd, Pipe& pipe, std::string& into) {
    if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      return;
    }
    std::array<char, 65'536> chunk{};
    const ssize_t got = ::read(fd.fd, chunk.data(), chunk.size());
    if (got > 0) {
      into.append(chunk.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      pipe.close_read();
    }
  }

  Pipe out_;
  Pipe err_;
  pid_t pid_ = -1;
};

}  // namespace

ProcessResult run_process(const std::string& program, const ProcessOptions& options) {
  ProcessResult result;
  Child child(program, options);
  const auto deadline = Clock::now() + options.timeout;
  if (!child.pump(deadline, result.out, result.err, [] { return true; })) {
    result.timed_out = true;
    child.kill();
  }
  child.wait(&result);
  return result;
}

std::optional<FirstLines> read_first_lines(const std::string& program, const ProcessOptions& options,
                                           std::size_t lines) {
  const auto started = Clock::now();
  std::optional<Clock::time_point> first_line_at;
  std::string out;
  std::string err;
  Child child(program, options);
  const auto enough = [&] {
    const auto complete = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
    if (complete > 0 && !first_line_at) {
      first_line_at = Clock::now();
    }
    return complete < lines;
  };
  const bool in_time = child.pump(started + options.timeout, out, err, enough);
  child.kill();
  child.wait();
  auto got = split_lines(out);
  if (!in_time || got.size() < lines) {
    return std::nullopt;
  }
  got.resize(lines);
  return FirstLines{std::move(got), *first_line_at - started};
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

}  // namespace hanoi::testing
