// Stop requests, and the waits and writes that they cut short. A user stops a
// run with Ctrl-C, the system with SIGTERM or SIGHUP, and a pipe whose reader
// has gone with SIGPIPE; the run then releases what it holds, in order, and
// ends as the first request would have ended it.
//
// On POSIX systems the requests are the signals themselves, held back in every
// thread from the start and taken by a thread of their own, the stop thread,
// which records the first, wakes the main thread's waits and writes, and keeps
// two deadlines: a main thread that has not ended the process within
// STOP_ANSWER_TIME of the signal (it is stuck inside OpenAL, say, on a frozen
// sound server, or in the release of an output that such a server holds),
// unless it is completing a render's file, or whose file has not been
// completed within STOP_RELEASE_TIME, is ended by the signal where it stands.
// Later signals change nothing. On Windows the requests are the console's
// Ctrl+C, Ctrl+Break and close events, taken by the console's control handler
// with the same deadlines.
//
// The stop thread also takes the signals of a job's life on its terminal:
// Ctrl-Z (SIGTSTP), which stops the process as it would have, fg or bg
// (SIGCONT), a new size of the window (SIGWINCH), and Ctrl-\ (SIGQUIT),
// which ends the process at once by its signal, without the release, as it
// would have; for a terminal that the run has taken over it does what
// look_after_terminal() asks, and gives it back before SIGQUIT ends it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace hanoi {

// How long the main thread has to end the process after a stop request, or
// else to begin completing a render's file, and how long from the signal the
// completion may take. The answer time leaves the end of the process itself
// room within the 100 ms that a stop promises.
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

// Has the calling thread's sleeps end as close to their time as the system
// allows: Windows lets a wait run late by up to a timer tick of 15.6 ms,
// which at two sleeps a move would slow every move. On Linux the sleeps run
// on a timer of their own, which has no slack, rather than on poll's
// time-out, which the kernel lets run late by a thousandth of itself. Called
// on the thread that sleeps, after OpenAL's threads are made, which need not
// wake so precisely. Where the system cannot do it, the sleeps just end a
// little later.
void wake_on_time();

// Sleeps `milliseconds`, unless a stop request comes first or is there
// already. False when one cut the sleep short.
[[nodiscard]] bool sleep_unless_stopped(std::uint32_t milliseconds);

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
