// Stop requests on Windows: the console's Ctrl+C, Ctrl+Break and close
// events, taken by the console's control handler.
#include "stop.hpp"
#include "stop_windows.hpp"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <system_error>

namespace hanoi {

namespace {

using Clock = std::chrono::steady_clock;

// What the console's control handler, which runs on a thread of the system's,
// shares with the main thread: the one piece of state the program keeps
// outside its objects, as the handler has no other way to reach them.
struct StopState {
  HANDLE stopped = nullptr;      // set by the first request
  HANDLE answered = nullptr;     // set as the release begins
  HANDLE main_thread = nullptr;  // whose blocked write the request cancels
  std::atomic<bool> taken{false};
  std::atomic<bool> quit{false};
  std::atomic<void (*)()> give_back{nullptr};
};

// How long the handler waits for the terminal to be given back before it
// ends the process: a console whose output is held (a selection in it)
// holds the write.
constexpr DWORD GIVE_BACK_WAIT_MS = 50;

StopState& shared() {
  static StopState state;
  return state;
}

DWORD milliseconds_of(std::chrono::milliseconds duration) { return static_cast<DWORD>(duration.count()); }

DWORD WINAPI give_terminal_back(LPVOID /*unused*/) {
  if (void (*const give_back)() = shared().give_back.load()) {
    give_back();
  }
  return 0;
}

// Ends the process where the main thread did not answer or release in
// time: the terminal given back first, on a thread of its own, for as long
// as the console takes its bytes at most.
[[noreturn]] void end_unanswered() {
  if (HANDLE giving_back = CreateThread(nullptr, 0, give_terminal_back, nullptr, 0, nullptr)) {
    WaitForSingleObject(giving_back, GIVE_BACK_WAIT_MS);
    CloseHandle(giving_back);
  }
  end_by(StopRequest{SIGINT});
}

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  StopState& state = shared();
  if (!state.taken.exchange(true)) {
    const auto signalled = Clock::now();
    SetEvent(state.stopped);
    CancelSynchronousIo(state.main_thread);
    if (WaitForSingleObject(state.answered, milliseconds_of(STOP_ANSWER_TIME)) != WAIT_OBJECT_0) {
      end_unanswered();
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(signalled + STOP_RELEASE_TIME - Clock::now());
    if (left.count() > 0) {
      Sleep(milliseconds_of(left));
    }
    end_unanswered();
  }
  // A later event: the first one's deadlines end the process. Returning would
  // let the system end it at once after a close event.
  Sleep(INFINITE);
  return TRUE;
}

DWORD WINAPI take_ctrl_c(LPVOID /*unused*/) {
  on_console_event(CTRL_C_EVENT);
  return 0;
}

[[noreturn]] void fail(const char* what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

void start_taking_stop_requests() {
  StopState& state = shared();
  state.stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  state.answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (state.stopped == nullptr || state.answered == nullptr) {
    fail("cannot make the stop's events");
  }
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &state.main_thread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS) == 0) {
    fail("cannot name the main thread");
  }
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

// The console's handler is the system's thread, and has nothing to finish.
void stop_taking_stop_requests() {}

HANDLE stop_event() { return shared().stopped; }

bool stop_requested() { return shared().taken.load() || shared().quit.load(); }

void begin_release() {
  if (shared().answered != nullptr) {
    SetEvent(shared().answered);
  }
}

// The console has no job control and reports a new size as an input event:
// only the end is looked after here.
void look_after_terminal(TerminalCare care) { shared().give_back.store(care.give_back); }

// As the console's Ctrl+C event is taken, on a thread of its own, which
// keeps the deadlines as the handler's does.
void request_stop() {
  if (HANDLE taking = CreateThread(nullptr, 0, take_ctrl_c, nullptr, 0, nullptr)) {
    CloseHandle(taking);
  }
}

void request_quit() {
  StopState& state = shared();
  state.quit.store(true);
  SetEvent(state.stopped);
  CancelSynchronousIo(state.main_thread);
}

std::optional<StopRequest> stop_request() {
  if (!shared().taken.load()) {
    return std::nullopt;
  }
  return StopRequest{SIGINT};
}

void end_by(StopRequest /*request*/) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  std::_Exit(EXIT_FAILURE);
}

}  // namespace hanoi
