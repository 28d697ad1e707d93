// What the Windows stop requests give the waits beside stop.hpp: the event
// that a stop request sets.
#pragma once

#include <windows.h>

namespace hanoi {

// Set from the first stop request or quit on, and never reset; null before
// the requests are taken.
[[nodiscard]] HANDLE stop_event();

}  // namespace hanoi
