// Where a stream goes, as each system writes it (sound_stream_posix.cpp,
// sound_stream_windows.cpp): standard output, or a FIFO or a device opened as
// it is, never made or replaced.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "written.hpp"

namespace hanoi {

// The descriptor of `path`, open for writing: standard output's for "-".
// The system's error number where it cannot be opened.
[[nodiscard]] std::expected<int, int> open_stream_target(const std::string& path);

// Writes all `count` bytes at `bytes`, however many calls that takes, unless
// a stop request comes first (Stopped), or a closed pipe makes one; a write
// never blocks where a stop request cannot wake it. Failed where the system
// refused it: `error` says why.
[[nodiscard]] Written write_to_stream(int descriptor, const unsigned char* bytes, std::size_t count, int& error);

// Closes a descriptor of open_stream_target (standard output stays open): 0,
// or the system's error number.
[[nodiscard]] int close_stream_target(int descriptor);

}  // namespace hanoi
