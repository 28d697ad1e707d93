// The error value of the audio layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hanoi {

enum class AudioErrorKind : std::uint8_t {
  BadDevice,       // datum, for an output asked for by name: which (NamedDevice)
  BadContext,
  BadName,
  BadEnum,
  BadValue,
  BadOperation,
  NoMemory,
  OtherAlcError,   // datum: the ALC code
  OtherAlError,    // datum: the AL code
  VersionRefused,  // datum: the device's version
  NullResult,
  ForeignDevice,
  LoadFailure,     // datum: the operating system's error
  FileFailure,     // datum: why a sound file could not be written (SystemError, or FullDisk)
  Cancelled,       // the caller had the set-up end early
};

struct DeviceVersion {
  std::int32_t major;
  std::int32_t minor;

  friend bool operator==(const DeviceVersion&, const DeviceVersion&) = default;
};

// An error that the operating system reported, as it describes it.
struct SystemError {
  std::string description;

  friend bool operator==(const SystemError&, const SystemError&) = default;
};

// A sound file that its file system had no more room for: the system's
// description, the bytes that the file needed at least, and those that its
// file system had free for it when it was made, where the system said.
struct FullDisk {
  std::string description;
  std::uint64_t needed_bytes = 0;
  std::optional<std::uint64_t> free_bytes;

  friend bool operator==(const FullDisk&, const FullDisk&) = default;
};

// An output asked for by name that did not open: the name as it was given,
// whether it is one that OpenAL lists, and the names it lists, as the device
// lines print them.
struct NamedDevice {
  std::string name;
  bool listed = false;
  std::vector<std::string> names;

  friend bool operator==(const NamedDevice&, const NamedDevice&) = default;
};

struct AudioError {
  AudioErrorKind kind;
  std::variant<std::monostate, std::int32_t, DeviceVersion, SystemError, NamedDevice, FullDisk> datum{};

  // The text of the kind, or for LoadFailure and FileFailure the system's
  // description.
  [[nodiscard]] std::string_view text() const;
  // The text, and what the datum adds to it: the code of an unknown AL or
  // ALC error, the version of a refused device.
  [[nodiscard]] std::string described() const;

  friend bool operator==(const AudioError&, const AudioError&) = default;
};

// The AudioError for a code from alGetError or alcGetError; none for 0. The two
// tables differ: 0xA001 is BadName from AL and BadDevice from ALC.
[[nodiscard]] std::optional<AudioError> al_error_from_code(std::int32_t code);
[[nodiscard]] std::optional<AudioError> alc_error_from_code(std::int32_t code);

// The line that a run shows for a tone that cannot start for `error`.
[[nodiscard]] std::string failed_tone_line(const AudioError& error);

}  // namespace hanoi
