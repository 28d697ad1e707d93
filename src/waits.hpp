// How the program waits. The main thread alone sleeps: its sleeps are the
// run's time, kept on a timer of its own, and a stop request cuts them short.
// Every other wait is for something (a descriptor's room, a key, a wake-up,
// another thread's turn), and any thread may make it; those on descriptors
// and their wake-ups are each platform's (waits_posix.hpp, waits_windows.hpp).
#pragma once

#include <cstdint>

namespace hanoi {

// Has the main thread's sleeps end as close to their time as the system
// allows: Windows lets a wait run late by up to a timer tick, which at two
// sleeps a move would slow every move; the POSIX sleeps have no slack to take
// away. Called after OpenAL's threads are made, which need not wake so
// precisely. Where the system cannot do it, the sleeps just end a little
// later.
void wake_on_time();

// Sleeps `milliseconds` on the main thread, unless a stop request comes first
// or is there already: false when one cut the sleep short. On any other
// thread it ends the process, naming the fault: the sleeps share one timer,
// and the run's time is the main thread's.
[[nodiscard]] bool sleep_unless_stopped(std::uint32_t milliseconds);

// Ends the process at once, naming `what` as the fault, where the calling
// thread is not the main thread (the one that the process began on).
void expect_main_thread(const char* what);

// Waits about a millisecond, on any thread, for another's turn to end. Safe
// in a signal handler.
void wait_a_millisecond();

}  // namespace hanoi
