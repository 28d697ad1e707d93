// How the moves of a run came to an end.
#pragma once

#include <cstdint>

namespace hanoi {

enum class RunOutcome : std::uint8_t {
  Complete,      // every move was made
  Stopped,       // a stop request came
  ToneFailed,    // a tone could not start; the failure line is out
  OutputFailed,  // a line could not be written; the reason is on standard error
  FileFailed,    // the sound file of a render could not be written
};

}  // namespace hanoi
