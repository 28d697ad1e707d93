// Stop requests, and the sleeps that they cut short. A user stops a run with
// Ctrl-C, the system with SIGTERM or SIGHUP, and a pipe whose reader has gone
// with SIGPIPE; the run then releases what it holds, in order, and ends as
// the request would have ended it.
//
// On POSIX systems the requests are the signals themselves: held back from
// the start, waited for by the sleeps, and left pending until the run takes
// one, so that no flag or handler of the program's own is needed. On Windows
// they are the console's Ctrl+C, Ctrl+Break and close events.
#pragma once

#include <cstdint>
#include <optional>

namespace hanoi {

struct StopRequest {
  int signal;  // the signal that made it; SIGINT for a Windows console event
};

// Holds the stop requests back for the functions below, instead of letting
// them end the process at once. Called before any thread is made, so that
// OpenAL's threads, which inherit what the main thread holds back, never take
// one. A signal that was ignored when the program started stays ignored, as
// it does under nohup.
void hold_stop_requests();

// Has the calling thread's sleeps end as close to their time as the system
// allows: Linux lets a sleep run late by the thread's timer slack, 50
// microseconds by default, and Windows by up to a timer tick of 15.6 ms,
// which at two sleeps a move would slow every move. Called on the thread that
// sleeps, after OpenAL's threads are made, which need not wake so precisely.
// Where the system cannot do it, the sleeps just end a little later.
void wake_on_time();

// Sleeps `milliseconds`, unless a stop request comes first or is there
// already. False when one cut the sleep short; it stays pending.
[[nodiscard]] bool sleep_unless_stopped(std::uint32_t milliseconds);

// Whether a stop request is pending.
[[nodiscard]] bool stop_requested();

// Takes the pending stop request, if there is one. From then on a second
// request ends the process at once, as it would without the program's care.
[[nodiscard]] std::optional<StopRequest> take_stop_request();

// Ends the process as the request would have: by its signal, with the signal's
// default action, so that a shell sees 128 + its number and a script that ran
// the program stops too. On Windows the exit code is STATUS_CONTROL_C_EXIT.
[[noreturn]] void end_by(StopRequest request);

}  // namespace hanoi
