// What became of a line that the run wrote: the answer of a line's writer,
// which the audio layer's writers give as well as standard output's.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace hanoi {

// What became of a line.
enum class Written : std::uint8_t {
  Out,      // the whole line is out
  Stopped,  // a stop request came first, or during a write that it woke; it
            // may have cut the line short
  Failed,   // standard output cannot be written; the reason is on standard error
};

// Writes one line of the run, as standard output's print_line does.
using LineWriter = std::function<Written(std::string_view line)>;

}  // namespace hanoi
