// How the moves of a run came to an end.
#pragma once

#include <cstdint>
#include <optional>

#include "written.hpp"

namespace hanoi {

enum class RunOutcome : std::uint8_t {
  Complete,      // every move was made
  Stopped,       // a stop request came
  ToneFailed,    // a tone could not start; the failure line is out
  OutputFailed,  // a line could not be written; the reason is on standard error
  FileFailed,    // the sound file of a render could not be written
};

// How a line that did not get out ends the run; nothing for one that did.
[[nodiscard]] constexpr std::optional<RunOutcome> end_of(Written written) {
  switch (written) {
    case Written::Out: return std::nullopt;
    case Written::Stopped: return RunOutcome::Stopped;
    case Written::Failed: return RunOutcome::OutputFailed;
  }
  return RunOutcome::OutputFailed;
}

}  // namespace hanoi
