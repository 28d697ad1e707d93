// The waits on Windows: every one a WaitForMultipleObjects, the main thread's
// sleeps on the stop's event.
#include "waits.hpp"
#include "waits_windows.hpp"

#include <windows.h>
#include <mmsystem.h>

#include <array>

#include "stop_windows.hpp"

namespace hanoi {

namespace {

// The kinds of handle that a wait watches, in the order in which they end it
// where several are signalled: WaitForMultipleObjects names the first.
enum class Watched : std::uint8_t { Stop, WakeUp, Handle };

bool is_handle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

bool WakeUp::make() {
  if (handle_ == nullptr) {
    handle_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  return handle_ != nullptr;
}

void WakeUp::raise() const {
  if (handle_ != nullptr) {
    SetEvent(handle_);
  }
}

Waited wait_on(const Wait& wait) {
  std::array<HANDLE, 3> handles{};
  std::array<Watched, 3> kinds{};
  DWORD count = 0;
  const auto watch = [&](HANDLE handle, Watched kind) {
    if (is_handle(handle)) {
      handles.at(count) = handle;
      kinds.at(count) = kind;
      ++count;
    }
  };
  if (wait.stops) {
    watch(stop_event(), Watched::Stop);
  }
  if (wait.woken_by != nullptr) {
    watch(wait.woken_by->handle(), Watched::WakeUp);
  }
  watch(wait.handle, Watched::Handle);
  if (count == 0) {
    return Waited::Failed;
  }
  const DWORD most = wait.most ? static_cast<DWORD>(wait.most->count()) : INFINITE;
  const DWORD signalled = WaitForMultipleObjects(count, handles.data(), FALSE, most);
  if (signalled == WAIT_TIMEOUT) {
    return Waited::TimedOut;
  }
  if (signalled >= WAIT_OBJECT_0 + count) {
    return Waited::Failed;
  }
  switch (kinds.at(signalled - WAIT_OBJECT_0)) {
    case Watched::Stop: return Waited::Stopped;
    case Watched::WakeUp: return Waited::WokenUp;
    case Watched::Handle: return Waited::Ready;
  }
  return Waited::Failed;
}

void wake_on_time() { timeBeginPeriod(1); }

bool sleep_unless_stopped(std::uint32_t milliseconds) {
  expect_main_thread("sleep_unless_stopped");
  return wait_on({.stops = true, .most = std::chrono::milliseconds(milliseconds)}) == Waited::TimedOut;
}

void wait_a_millisecond() { Sleep(1); }

}  // namespace hanoi
