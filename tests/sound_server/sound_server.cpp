/*
 * Starts a sound server as child processes with a folder of its own for sockets and configuration,
 * and builds the options that lead a client to it. The constructor goes through launch(), which
 * gives each process the client environment, and wait_for_socket(), which holds the next step back
 * until the process answers. The list of processes owns them in starting order; served_by_ points
 * to the one in it that kill(), freeze() and thaw() act on.
 */
#include "sound_server/sound_server.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <utility>

namespace hanoi::testing {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a server may take to come up on a loaded machine, and how often
// to look whether it has.
constexpr auto START_TIMEOUT = 10s;
constexpr auto LOOK_AGAIN_AFTER = 10ms;

bool pipewire_installed() {
  return *PIPEWIRE != '\0' && *PIPEWIRE_PULSE != '\0' && *WIREPLUMBER != '\0' && *DBUS_DAEMON != '\0';
}

}  // namespace

bool pulseaudio_installed() { return *PULSEAUDIO != '\0' && *PAREC != '\0' && *PACTL != '\0'; }

sockaddr_un unix_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has to leave room for its terminating zero, which is copied with it: of Linux's 108
  // bytes, at most 107 are the path's.
  if (path.size() >= sizeof address.sun_path) {
    throw std::runtime_error("socket path too long: " + path);
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool accepts_connections(const std::string& path) {
  const sockaddr_un address = unix_address(path);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) {
    throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  }
  // A refused connection and a missing file both give false, so a caller can ask again while a
  // server comes up.
  const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

ProcessOptions pulse_client(const std::string& folder, std::vector<std::string> arguments) {
  ProcessOptions options;
  options.arguments = std::move(arguments);
  options.environment = {
      {"HOME", folder},
      {"XDG_RUNTIME_DIR", folder},
      {"XDG_CONFIG_HOME", folder + "/config"},
      {"XDG_STATE_HOME", folder + "/state"},
      {"PULSE_RUNTIME_PATH", folder},
      {"PULSE_SERVER", "unix:" + folder + "/native"},
  };
  // Left set, these could lead a client to another server, sink or configuration than the ones
  // named above.
  options.unset_environment = {"PULSE_SINK", "PULSE_SOURCE",    "PULSE_COOKIE",         "PULSE_CLIENTCONFIG",
                               "PULSE_PROP", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
                               "DISPLAY",    "WAYLAND_DISPLAY"};
  return options;
}

ProcessOptions on_pulse_backend(ProcessOptions client) {
  client.environment["ALSOFT_DRIVERS"] = "pulse";
  client.environment["ALSOFT_CONF"] = "/dev/null";
  client.timeout = 30s;
  return client;
}

// folder_ is declared before socket_, so its path is there for the default socket.
SoundServer::SoundServer(ServerKind kind, std::string socket, int tcp_port)
    : socket_(socket.empty() ? folder_.file("native") : std::move(socket)) {
  if (kind == ServerKind::PipeWire && socket_ != folder_.file("native")) {
    throw std::invalid_argument("PipeWire's PulseAudio service takes its socket in its own folder");
  }
  switch (kind) {
    case ServerKind::PulseAudio:
    case ServerKind::PulseAudioWithDefaultSink:
    case ServerKind::PulseAudioWithoutASink: start_pulseaudio(kind, tcp_port); break;
    case ServerKind::PipeWire: start_pipewire(); break;
  }
}

SoundServer::~SoundServer() {
  // A vector does not promise in which order it destroys its elements, so they are taken off from
  // the back.
  while (!processes_.empty()) {
    processes_.pop_back();
  }
}

ProcessOptions SoundServer::client(std::vector<std::string> arguments) const {
  auto options = pulse_client(folder_.path(), std::move(arguments));
  // The socket may lie outside the folder, where pulse_client() expects it, so its address is set
  // again.
  options.environment["PULSE_SERVER"] = "unix:" + socket_;
  options.environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + folder_.file("bus");
  return options;
}

void SoundServer::kill() const {
  served_by_->send(SIGKILL);
  static_cast<void>(served_by_->finish());
}

void SoundServer::freeze() const { served_by_->send(SIGSTOP); }

void SoundServer::thaw() const { served_by_->send(SIGCONT); }

std::string SoundServer::log() const {
  std::string log;
  for (const auto& process : processes_) {
    process->read_for(20ms);
    log += process->err();
  }
  return log;
}

// The reference stays good while more processes are launched: the vector moves its pointers when
// it grows, not the processes. served_by_ relies on this.
RunningProcess& SoundServer::launch(const std::string& program, std::vector<std::string> arguments) {
  auto options = client(std::move(arguments));
  std::string command = program;
  if (*SETPRIV != '\0') {
    // setpriv turns itself into the program it is given, under the same PID, so signals sent to
    // the process still reach the server.
    options.arguments.insert(options.arguments.begin(), {"--pdeathsig", "KILL", program});
    command = SETPRIV;
  }
  processes_.push_back(std::make_unique<RunningProcess>(command, options));
  return *processes_.back();
}

// Tries the connection before it looks at the process and the clock, so it returns at once where
// the server already answers. Closed output streams are taken as the process's end, which reports
// a failed start without waiting out the 10 s.
void SoundServer::wait_for_socket(RunningProcess& process, const std::string& path, const std::string& what) const {
  const auto deadline = Clock::now() + START_TIMEOUT;
  while (!accepts_connections(path)) {
    if (!process.streams_open()) {
      throw std::runtime_error(what + " ended before it took a connection on " + path + "; the server logged:\n" +
                               log());
    }
    if (Clock::now() > deadline) {
      throw std::runtime_error(what + " took no connection on " + path + " within " +
                               std::to_string(START_TIMEOUT.count()) + " s; the server logged:\n" + log());
    }
    // Reading what it logs meanwhile shows when it ends.
    process.read_for(LOOK_AGAIN_AFTER);
  }
}

void SoundServer::run_pactl(const std::vector<std::string>& arguments) const {
  const auto result = run_process(PACTL, client(arguments));
  if (result.exit_status != 0) {
    std::string command = "pactl";
    for (const auto& argument : arguments) {
      command += " " + argument;
    }
    throw std::runtime_error(command + " failed: " + result.err + "the server logged:\n" + log());
  }
}

void SoundServer::add_null_sink(const std::string& name, const std::string& description) const {
  run_pactl({"load-module", "module-null-sink", "sink_name=" + name, "sink_properties=device.description=" + description,
             "rate=44100", "channels=2", "norewinds=1"});
}

void SoundServer::start_pulseaudio(ServerKind kind, int tcp_port) {
  if (!pulseaudio_installed()) {
    throw std::runtime_error("pulseaudio, parec or pactl is not installed");
  }
  // The socket may be asked for in a folder that does not exist yet.
  std::filesystem::create_directories(std::filesystem::path(socket_).parent_path());
  // No daemon, so the launched process stays the server and can be signalled and waited for. With
  // -n no startup script is read: the server has only the modules given here. A negative idle time
  // keeps it running with no client.
  std::vector<std::string> arguments{"--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--system=false",
                                     "-n",
                                     "-L",
                                     "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"};
  if (tcp_port != 0) {
    arguments.insert(arguments.end(), {"-L", "module-native-protocol-tcp port=" + std::to_string(tcp_port) +
                                                 " listen=127.0.0.1 auth-anonymous=1"});
  }
  if (kind != ServerKind::PulseAudioWithoutASink) {
    // Without rewinds: when a stream starts, a sink that may rewind renders
    // again what it had rendered ahead, and its monitor, which has sent part
    // of that already, loses the start of the stream's first sound. A sink
    // without them keeps a fixed latency of 50 ms.
    const std::string rewinds = kind == ServerKind::PulseAudio ? " norewinds=1" : "";
    // Both modules are left out for a server without a sink, since module-always-sink would load a
    // null sink of its own there.
    arguments.insert(arguments.end(),
                     {"-L", std::string("module-null-sink sink_name=") + TEST_SINK + " rate=44100 channels=2" + rewinds,
                      "-L", "module-always-sink"});
  }
  served_by_ = &launch(PULSEAUDIO, std::move(arguments));
  wait_for_socket(*served_by_, socket_, "pulseaudio");
}

void SoundServer::start_pipewire() {
  if (!pipewire_installed()) {
    throw std::runtime_error("pipewire, pipewire-pulse, wireplumber or dbus-daemon is not installed");
  }
  keep_devices_out_of_pipewire();
  const std::string bus = folder_.file("bus");
  // The bus comes first and PipeWire second, each awaited, as the session manager and the
  // PulseAudio service connect to them.
  wait_for_socket(launch(DBUS_DAEMON, {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus}), bus,
                  "dbus-daemon");
  wait_for_socket(launch(PIPEWIRE, {}), folder_.file("pipewire-0"), "pipewire");
  // No wait here: whether the session manager is up shows only later, when the default sink can be
  // set.
  launch(WIREPLUMBER, {});
  // The clients reach only this process, so killing or freezing the server leaves PipeWire itself
  // running.
  served_by_ = &launch(PIPEWIRE_PULSE, {});
  wait_for_socket(*served_by_, socket_, "pipewire-pulse");
  run_pactl({"load-module", "module-null-sink", std::string("sink_name=") + TEST_SINK});
  make_test_sink_the_default();
}

// The session manager would otherwise take the machine's sound cards,
// cameras and Bluetooth devices, which the user's own server may be using.
void SoundServer::keep_devices_out_of_pipewire() const {
  // These have to be written before wireplumber starts, as it reads its configuration then, from
  // the config folder that XDG_CONFIG_HOME names.
  const std::array<std::pair<const char*, const char*>, 2> settings{{
      {"main.lua.d", "alsa_monitor.enabled = false\nlibcamera_monitor.enabled = false\nv4l2_monitor.enabled = false\n"},
      {"bluetooth.lua.d", "bluez_monitor.enabled = false\n"},
  }};
  for (const auto& [part, text] : settings) {
    const std::string folder = std::string("config/wireplumber/") + part;
    std::filesystem::create_directories(folder_.file(folder));
    folder_.write(folder + "/51-no-devices.lua", text);
  }
}

// PipeWire keeps a dummy sink of its own as the default, and takes a new
// default only once its session manager is up, and the new sink only once it
// has made it (until then it refuses it as not supported): asked until it says
// so.
void SoundServer::make_test_sink_the_default() const {
  const auto deadline = Clock::now() + START_TIMEOUT;
  while (true) {
    const auto set = run_process(PACTL, client({"set-default-sink", TEST_SINK}));
    // Both answers are needed: the change may be accepted before it takes effect, so the default
    // is read back. pactl ends the name with a newline.
    if (set.exit_status == 0 &&
        run_process(PACTL, client({"get-default-sink"})).out == std::string(TEST_SINK) + "\n") {
      return;
    }
    if (Clock::now() > deadline) {
      throw std::runtime_error(std::string("PipeWire did not take ") + TEST_SINK + " as its default sink (" +
                               set.err + "); the server logged:\n" + log());
    }
    std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
  }
}

}  // namespace hanoi::testing
