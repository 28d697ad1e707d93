// The program's audio output: OpenAL's default device, or one chosen by its
// name, with one context on it; and the list of the outputs to choose from.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/audio_error.hpp"
#include "sound_stage.hpp"

namespace hanoi {

// Whether the context asks its device for HRTF, a binaural mix for
// headphones, or leaves it to the device, which OpenAL Soft turns on where
// the output says it is headphones.
enum class Hrtf : std::uint8_t { DeviceDecides, Asked };

// What the context of a run on `stage` asks its device for.
[[nodiscard]] constexpr Hrtf hrtf_of(SoundStage stage) { return stage.hrtf ? Hrtf::Asked : Hrtf::DeviceDecides; }

// Why a device that was asked for HRTF mixes without it: the status that it
// reports (ALC_HRTF_STATUS_SOFT) as OpenAL names it, such as
// "ALC_HRTF_UNSUPPORTED_FORMAT_SOFT", or none where it offers no HRTF at all
// (ALC_SOFT_HRTF).
struct HrtfRefusal {
  std::optional<std::string> status;
};

// A shared handle to the open output. The output stays open while any copy of
// the handle lives; the last one to go makes no context current, destroys the
// context, closes the device and unloads the library, in that order.
class AudioContext {
 public:
  // What the handle shares: the OpenAL objects, known only inside the audio
  // layer (audio/internal/context_record.hpp).
  class Record;

  explicit AudioContext(std::shared_ptr<const Record> record) : record_(std::move(record)) {}

  [[nodiscard]] const Record& record() const { return *record_; }

  // Why the device mixes without the HRTF that it was asked for; none where
  // it gives it, or was not asked.
  [[nodiscard]] const std::optional<HrtfRefusal>& hrtf_refusal() const;

 private:
  std::shared_ptr<const Record> record_;
};

// Writes one device line; false when the caller wants the set-up to end there.
using DeviceLineWriter = std::function<bool(std::string_view line)>;

// Loads OpenAL, has `write_line` write a "Found device: " line for each output
// device it reports, opens the default device, or the one named `device` as
// its line names it, creates a context on it, asking for HRTF where `hrtf`
// says so and the device offers it, and places the listener. On failure
// whatever was made is released again, newest first; a line that
// `write_line` refuses ends the set-up with Cancelled. A named device that
// does not open is BadDevice with a NamedDevice. A device that does not give
// the HRTF asked for is no failure: AudioContext::hrtf_refusal says why.
[[nodiscard]] std::expected<AudioContext, AudioError> open_audio(const DeviceLineWriter& write_line,
                                                                 const std::optional<std::string>& device = {},
                                                                 Hrtf hrtf = Hrtf::DeviceDecides);

// Has every tone on `context` sound at `percent` of its own level, as the
// listener's gain: the tones' samples stay as they are, and OpenAL scales
// the mix (above 100, the manual page's --volume says what it does near
// full scale). At DEFAULT_VOLUME it makes no call.
[[nodiscard]] std::expected<void, AudioError> set_volume(const AudioContext& context, std::uint32_t percent);

// The outputs that open_audio can be given by name, as the device lines name
// them, and the one of them that OpenAL opens by default, where it says.
struct OutputList {
  std::vector<std::string> names;
  std::optional<std::string> default_name;
};

// Loads OpenAL, reads its list of outputs and its default one, and unloads
// it again, opening no device.
[[nodiscard]] std::expected<OutputList, AudioError> list_outputs();

}  // namespace hanoi
