// The command line, read into the request that main acts on, and the disc
// count's own grammar.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "pace.hpp"
#include "sound_stage.hpp"
#include "tower_moves.hpp"

namespace hanoi {

inline constexpr std::uint32_t DEFAULT_DISC_COUNT = 8;

// What a command line can ask for, in a room of its own beside the audio
// layer's Render, which does what request::Render asks.
namespace request {

// --help: the usage and the exit statuses.
struct Help {
  friend bool operator==(const Help&, const Help&) = default;
};

// --version.
struct Version {
  friend bool operator==(const Version&, const Version&) = default;
};

// What a run or a listing says beside its work: with `quiet`, no device
// lines; with `verbose`, the libraries' own messages on standard error too.
struct Voice {
  bool quiet = false;
  bool verbose = false;

  friend bool operator==(const Voice&, const Voice&) = default;
};

// --list-devices: the names that --device takes.
struct ListDevices {
  Voice voice{};

  friend bool operator==(const ListDevices&, const ListDevices&) = default;
};

// A run played on OpenAL's default output, or on the output named `device`
// as the device lines print it, its tones placed as `stage` says; with
// `show`, drawn in the terminal too. Its moves take `pace` each, and only
// `moves` of them are made.
struct Play {
  std::uint32_t discs = DEFAULT_DISC_COUNT;
  std::optional<std::string> device;
  SoundStage stage{};
  bool show = false;
  Pace pace{};
  MoveRange moves{};
  Voice voice{};

  friend bool operator==(const Play&, const Play&) = default;
};

// The most threads that --jobs gives a render.
inline constexpr std::uint32_t MOST_JOBS = 1024;

// A run rendered into the sound file `path` ("-": streamed to standard
// output), its tones placed as `stage` says, at `pace`, of `moves` alone, in
// the format named `format` (as --format gives it) where one is named rather
// than by the extension, mixed on `jobs` threads, or as many as the
// processors it may run on.
struct Render {
  std::string path;
  std::uint32_t discs = DEFAULT_DISC_COUNT;
  SoundStage stage{};
  Pace pace{};
  MoveRange moves{};
  std::optional<std::string> format{};
  std::optional<std::uint32_t> jobs{};
  Voice voice{};

  friend bool operator==(const Render&, const Render&) = default;
};

// A command line that cannot be used. `what` is the part of it at fault as
// the message shows it: an argument of the user's as quoted_argument
// shows it, such as "\"--rendr\"", or an option by its name, such as
// "--render". `why` is the whole message, in the program's words, without
// the "hanoi: " that goes before it.
struct Rejected {
  std::string what;
  std::string why;

  friend bool operator==(const Rejected&, const Rejected&) = default;
};

}  // namespace request

using Request = std::variant<request::Help, request::Version, request::ListDevices, request::Play, request::Render,
                             request::Rejected>;

// What `arguments` (the program's name first, as main has them) ask for, by
// the GNU conventions through getopt_long: options before and after the disc
// count, "--opt=value", "--opt value" and "-dVALUE", and "--" ending them.
// The first argument that is no option is the disc count; the others are not
// looked at. An argument that begins with "-" and a digit is no option but a
// disc count with a sign it may not have. Decides nothing else: the rules of
// which option wins over which are stated in the guide's "The command line" (docs/guide.md).
// Uses getopt_long's state, which it starts anew on every call: not for two
// threads at once.
[[nodiscard]] Request parse_command_line(std::span<char* const> arguments);

// Reads a disc count: at most one leading '+', then one or more ASCII digits
// and nothing else, with a value from 0 to 4294967295 (leading zeros allowed).
// The argument is taken as bytes; anything else gives no count.
[[nodiscard]] std::optional<std::uint32_t> parse_disc_count(std::string_view argument);

// The argument as it can safely be shown in a message between double quotes:
// printable ASCII as it is, every other byte, the backslash and the double
// quote as \xNN.
[[nodiscard]] std::string quote_argument(std::string_view argument);

// The argument as quote_argument shows it, between its double quotes.
[[nodiscard]] std::string quoted_argument(std::string_view argument);

}  // namespace hanoi
