// The rule that both platforms' sleeps keep: only the main thread sleeps.
#include "waits.hpp"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace hanoi {

namespace {

// Made before main, on the thread that the process began on.
const std::thread::id MAIN_THREAD = std::this_thread::get_id();

}  // namespace

// A fault of the program's own, which no run can go on from: aborted, so that
// a core shows where.
void expect_main_thread(const char* what) {
  if (std::this_thread::get_id() != MAIN_THREAD) {
    std::fprintf(stderr, "hanoi: %s on a thread other than the main one: only the main thread sleeps\n", what);
    std::abort();
  }
}

}  // namespace hanoi
