// The output of a render: a loopback device that mixes the run into a sound
// file or a stream as fast as it can, on the run's own clock of frames.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "audio/audio_context.hpp"
#include "audio/output.hpp"
#include "audio/render_progress.hpp"
#include "pace.hpp"
#include "sound_stage.hpp"
#include "tower_moves.hpp"

namespace hanoi {

// Where a render goes: the sound file `path`, whose extension names its
// format unless `format` names one; or a stream, for a `path` of "-"
// (standard output) or one that names a FIFO or a character device, which is
// written into as it is, never replaced; a stream without a format named by
// either is in DEFAULT_STREAM_FORMAT.
struct RenderDestination {
  std::string path;
  std::optional<std::string> format{};
};

// What a render renders: the moves `moves` of a tower of `discs` discs, each
// taking `pace`.
struct RenderedMoves {
  std::uint32_t discs = 0;
  MoveRange moves{};
  Pace pace{};
};

// The output of a render of the moves that `rendered` names into
// `destination`, the tones placed and their level set as `stage` says, mixed
// on `threads` threads (Render), how far it has come on the status line that
// `progress` makes as the render begins: as long as those moves take at their
// pace. What the target's path names, the format and the room the file needs
// are settled before any audio or file is touched, and the file is made (or
// the stream opened) before the audio is opened, so that a folder that cannot
// be written is said before any device line. Until it is finished, the file
// has a temporary name and a file at its path stays as it was.
//
// Its end completes the file and puts it in place, after a stop request too
// (but for one before the first move), unless a tone or a line failed; that
// belongs to the release (begin_release, stop.hpp), which ends as the output
// goes.
[[nodiscard]] std::expected<std::unique_ptr<RunOutput>, OutputFailure> open_render_output(
    const RenderDestination& destination, const RenderedMoves& rendered, const RenderProgressMaker& progress,
    const DeviceLineWriter& write_line, SoundStage stage = {}, std::uint32_t threads = 1);

}  // namespace hanoi
