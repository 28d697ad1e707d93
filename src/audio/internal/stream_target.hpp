// Where a stream goes, as each system writes it (sound_stream_posix.cpp,
// sound_stream_windows.cpp): standard output, or a FIFO or a device opened as
// it is, never made or replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

namespace hanoi {

// The descriptor of `path`, open for writing: standard output's for "-".
// The system's error number where it cannot be opened.
[[nodiscard]] std::expected<int, int> open_stream_target(const std::string& path);

// What became of a write into a stream.
enum class StreamWrite : std::uint8_t {
  Out,      // every byte is out
  Stopped,  // a stop request came first, or a closed pipe made one
  Failed,   // the system refused it: `error` says why
};

// Writes all `count` bytes at `bytes`, however many calls that takes, unless
// a stop request comes first; a write never blocks where a stop request
// cannot wake it.
[[nodiscard]] StreamWrite write_to_stream(int descriptor, const unsigned char* bytes, std::size_t count,
                                          int& error);

// Closes a descriptor of open_stream_target (standard output stays open): 0,
// or the system's error number.
[[nodiscard]] int close_stream_target(int descriptor);

}  // namespace hanoi
