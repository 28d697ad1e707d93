// Sound servers of a test's own, as a desktop user's sound goes: a private
// PulseAudio, or PipeWire with its PulseAudio service, each in a folder of its
// own and reached by its clients through the socket there, never through the
// user's server.
#pragma once

#include <sys/un.h>

#include <memory>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi::testing {

// The sink that the servers play into, whose monitor the tests record.
inline constexpr const char* TEST_SINK = "testsink";

enum class ServerKind {
  PulseAudio,              // with the null sink TEST_SINK, which keeps a fixed latency
  // With TEST_SINK as PulseAudio makes a null sink by default, as a desktop's
  // sinks are: one that may rewind, and runs at its largest latency, 2 s,
  // with nothing attached. Its monitor loses the start of a stream's first
  // sound (see start_pulseaudio).
  PulseAudioWithDefaultSink,
  PulseAudioWithoutASink,  // with no sink at all, not even a fallback one
  PipeWire,                // pipewire, wireplumber and pipewire-pulse on a D-Bus of their own
};

// A started server. Every process of it is killed by its PID when this goes,
// the last started first; where setpriv is there, each one also dies with the
// test process should that end first, so that no server outlives its test.
class SoundServer {
 public:
  // Starts the server and waits until it takes clients. Throws
  // std::runtime_error, with what the server logged, when it does not. A
  // PulseAudio server can be given where its socket is to be, rather than in
  // its folder, and a TCP port of the loopback address to listen on as well.
  explicit SoundServer(ServerKind kind, std::string socket = {}, int tcp_port = 0);
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;
  ~SoundServer();

  // Options that run a client of this server with `arguments`.
  ProcessOptions client(std::vector<std::string> arguments) const;

  // Where the clients reach it.
  [[nodiscard]] const std::string& socket() const { return socket_; }

  // Kills the process that the clients talk to, as a crash would end it, and
  // waits until it has gone; its socket file stays behind.
  void kill() const;

  // Stops the process that the clients talk to where it stands (SIGSTOP), as
  // a server that hangs does, and lets it go on again (SIGCONT).
  void freeze() const;
  void thaw() const;

  // What the server's processes logged so far.
  std::string log() const;

  // Adds a null sink named `name`, described as `description`, which OpenAL
  // Soft lists by its description; its monitor is `name`.monitor.
  void add_null_sink(const std::string& name, const std::string& description) const;

 private:
  RunningProcess& launch(const std::string& program, std::vector<std::string> arguments);
  void wait_for_socket(RunningProcess& process, const std::string& path, const std::string& what) const;
  void run_pactl(const std::vector<std::string>& arguments) const;
  void start_pulseaudio(ServerKind kind, int tcp_port);
  void start_pipewire();
  void keep_devices_out_of_pipewire() const;
  void make_test_sink_the_default() const;

  ScratchFolder folder_;
  std::string socket_;
  std::vector<std::unique_ptr<RunningProcess>> processes_;
  RunningProcess* served_by_ = nullptr;  // the one whose socket the clients reach
};

// Options for a client of the PulseAudio protocol whose runtime folder is
// `folder`: its socket is `folder`/native, and the user's own server, sink,
// configuration and display are out of its sight.
ProcessOptions pulse_client(const std::string& folder, std::vector<std::string> arguments);

// The program on OpenAL Soft's pulse backend, without any configuration
// file of the user's, as a client of whatever `client` reaches.
ProcessOptions on_pulse_backend(ProcessOptions client);

// Whether PulseAudio is there to start.
[[nodiscard]] bool pulseaudio_installed();

// The address of the unix socket at `path`.
[[nodiscard]] sockaddr_un unix_address(const std::string& path);

// Whether a server takes connections on the unix socket at `path`: a socket
// file alone may be left from a server that is gone.
[[nodiscard]] bool accepts_connections(const std::string& path);

}  // namespace hanoi::testing
