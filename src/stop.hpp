// Stop requests: Ctrl-C, SIGTERM, SIGHUP and a closed pipe (SIGPIPE); on
// Windows the console's Ctrl+C, Ctrl+Break and close events. The first one
// cuts the waits short (waits.hpp), the run releases what it holds in order,
// and the process ends as that request would have ended it. A thread of their
// own takes them (on Windows, the console's handler) and keeps two deadlines,
// so that a main thread stuck where nothing can wake it (inside OpenAL, on a
// frozen sound server) cannot hold the end. On POSIX it also takes a job's
// signals on its terminal: Ctrl-Z, fg and bg, a new window size, and Ctrl-\,
// which ends the process at once without the release, as it would have.
#pragma once

#include <chrono>
#include <optional>

namespace hanoi {

// How long the main thread has to end the process after a stop request, or
// else to begin completing a render's file, and how long from the signal the
// completion may take. The answer time leaves the end of the process itself
// room within the time that a stop promises to end the run in.
inline constexpr std::chrono::milliseconds STOP_ANSWER_TIME{90};
inline constexpr std::chrono::milliseconds STOP_RELEASE_TIME{1'000};

struct StopRequest {
  int signal;  // the signal that made it; SIGINT for a Windows console event
};

// Starts taking stop requests, instead of letting them end the process at
// once. Called first thing, before any other thread is made, so that every
// thread made later, OpenAL's among them, inherits the stop signals held back
// and never takes one. A signal that was ignored when the program started
// stays ignored, as it does under nohup. Throws std::system_error when the
// stop thread cannot be made.
void start_taking_stop_requests();

// For an end of the process that no stop request has made, called on the
// main thread last: has the stop thread finish and waits for it, so that no
// thread is left running as the process ends. A request that the stop thread
// took first ends the process by its signal at once, its release done.
// Requests that come later are not taken.
void stop_taking_stop_requests();

// Whether a stop request, or a quit, has come.
[[nodiscard]] bool stop_requested();

// Says that the main thread is about to complete a render's file and release
// its output, which nothing outside the process can hold up: a stop request
// that has come, or comes from now on, counts as answered, and the release
// has until STOP_RELEASE_TIME after its signal.
void begin_release();

// The stop request that came first, if one has.
[[nodiscard]] std::optional<StopRequest> stop_request();

// What the stop thread does for a terminal that the run has taken over
// (view/terminal.hpp): each is called on the stop thread (on Windows, on the
// console's handler), and so uses only what a signal handler may, neither a
// lock nor an allocation. Null where there is nothing to do.
struct TerminalCare {
  // Gives the terminal back: before the process stops for Ctrl-Z, and
  // before the stop thread ends it where the main thread did not answer or
  // release in time.
  void (*give_back)() = nullptr;
  // Takes it over again once the process goes on after a stop.
  void (*take_over)() = nullptr;
  // The window has a new size.
  void (*resized)() = nullptr;
};

// Has the stop thread look after the terminal with `care` from now on;
// TerminalCare{} for no longer.
void look_after_terminal(TerminalCare care);

// A stop request of the program's own, as Ctrl-C makes one: the run ends as
// after Ctrl-C, by SIGINT (on Windows, as after Ctrl+C).
void request_stop();

// The user's own end of the run, as the terminal view's q asks: the waits and
// the writes end as for a stop request, and stop_requested() says so, but no
// signal ends the process: stop_request() says none, and main ends it with
// the run's own status. A stop request that comes after it ends the process
// by its signal all the same.
void request_quit();

// Ends the process as the request would have: by its signal, with the signal's
// default action, so that a shell sees 128 + its number and a script that ran
// the program stops too. On Windows the exit code is STATUS_CONTROL_C_EXIT.
[[noreturn]] void end_by(StopRequest request);

}  // namespace hanoi
