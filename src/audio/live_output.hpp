// The output of a live run: a device that plays each tone on its beat as the
// run goes, on the run's own clock of sleeps.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "audio/audio_context.hpp"
#include "audio/output.hpp"
#include "sound_stage.hpp"

namespace hanoi {

// The longest that a live output plays out what it was given at its end.
inline constexpr std::chrono::milliseconds MAX_PLAY_OUT{500};

// The output of a live run: OpenAL's default device, or the one named
// `device` as its device line names it, the device lines through
// `write_line` (open_audio), the tones placed and their level set as `stage`
// says. At its end, a run that is complete waits until the device has played
// what it was given: until it has mixed the last tone whole, and then as long
// as the longest latency it said while the tones played, at most
// MAX_PLAY_OUT, and not at all where it cannot tell, since closing the device
// sooner would cut the last tone off on a sound server. The release, which a
// frozen sound server would hold, is bounded by the stop's answer time.
[[nodiscard]] std::expected<std::unique_ptr<RunOutput>, OutputFailure> open_live_output(
    const DeviceLineWriter& write_line, const std::optional<std::string>& device = {}, SoundStage stage = {});

}  // namespace hanoi
