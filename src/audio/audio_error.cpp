/*
 * Turns raw AL and ALC error codes into AudioError values, and those values into text for people.
 * The two code tables keep a number only when they don't recognise it, and the text functions
 * later read that number back out of the datum. The fixed wording comes from one switch on the
 * kind, which the longer description and the tone line both build on.
 */
#include "audio/audio_error.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cstdio>

namespace hanoi {

// The view points either at a literal or into the datum's own string, so it must not outlive this
// AudioError or a change to its datum.
std::string_view AudioError::text() const {
  switch (kind) {
    case AudioErrorKind::BadDevice: return "MURVO ERROR: ALC Invalid Device";
    case AudioErrorKind::BadContext: return "MURVO ERROR: ALC Invalid Context";
    case AudioErrorKind::BadName: return "MURVO ERROR: AL Invalid Name";
    case AudioErrorKind::BadEnum: return "MURVO ERROR: ALC Invalid Enum";
    case AudioErrorKind::BadValue: return "MURVO ERROR: ALC Invalid Value";
    case AudioErrorKind::BadOperation: return "MURVO ERROR: AL Invalid Operation";
    case AudioErrorKind::NoMemory: return "MURVO ERROR: ALC Out of Memory";
    case AudioErrorKind::OtherAlcError: return "MURVO ERROR: Unknown ALC error";
    case AudioErrorKind::OtherAlError: return "MURVO ERROR: Unknown AL error";
    case AudioErrorKind::VersionRefused: return "MURVO ERROR: Unsupported Version";
    case AudioErrorKind::NullResult: return "MURVO ERROR: Return value is NULL with no error code";
    case AudioErrorKind::ForeignDevice: return "MURVO ERROR: Resource used on wrong device";
    case AudioErrorKind::Cancelled: return "the set-up was cancelled";
    case AudioErrorKind::LoadFailure:
    case AudioErrorKind::FileFailure: {
      // The datum's type decides here, not the kind; with neither a SystemError nor a FullDisk in
      // it, the fixed sentences below serve.
      if (const auto* reason = std::get_if<SystemError>(&datum)) {
        return reason->description;
      }
      if (const auto* full = std::get_if<FullDisk>(&datum)) {
        return full->description;
      }
      return kind == AudioErrorKind::LoadFailure ? "the OpenAL library could not be loaded"
                                                 : "the sound file could not be written";
    }
  }
  // Reached only by a kind that is none of the enumerators, since each case above returns.
  return {};
}

std::string AudioError::described() const {
  std::string whole(text());
  if (const auto* code = std::get_if<std::int32_t>(&datum)) {
    std::array<char, 32> detail{};
    // The cast gives %X the unsigned value it takes: 40961 prints as " (code 0xA001)". Eight
    // digits at most make 18 characters, which fit the buffer with their NUL.
    std::snprintf(detail.data(), detail.size(), " (code 0x%X)", static_cast<unsigned>(*code));
    whole += detail.data();
  } else if (const auto* version = std::get_if<DeviceVersion>(&datum)) {
    whole += " (the device offers ALC " + std::to_string(version->major) + "." + std::to_string(version->minor) +
             ", 1.1 or a later 1.x is needed)";
  }
  return whole;
}

std::optional<AudioError> al_error_from_code(std::int32_t code) {
  switch (code) {
    case AL_NO_ERROR: return std::nullopt;
    case AL_INVALID_NAME: return AudioError{AudioErrorKind::BadName};
    case AL_INVALID_ENUM: return AudioError{AudioErrorKind::BadEnum};
    case AL_INVALID_VALUE: return AudioError{AudioErrorKind::BadValue};
    case AL_INVALID_OPERATION: return AudioError{AudioErrorKind::BadOperation};
    case AL_OUT_OF_MEMORY: return AudioError{AudioErrorKind::NoMemory};
    default: return AudioError{AudioErrorKind::OtherAlError, std::int32_t{code}};
  }
}

// BadEnum, BadValue and NoMemory come out of both tables, so those kinds don't tell which call
// reported them.
std::optional<AudioError> alc_error_from_code(std::int32_t code) {
  switch (code) {
    case ALC_NO_ERROR: return std::nullopt;
    case ALC_INVALID_DEVICE: return AudioError{AudioErrorKind::BadDevice};
    case ALC_INVALID_CONTEXT: return AudioError{AudioErrorKind::BadContext};
    case ALC_INVALID_ENUM: return AudioError{AudioErrorKind::BadEnum};
    case ALC_INVALID_VALUE: return AudioError{AudioErrorKind::BadValue};
    case ALC_OUT_OF_MEMORY: return AudioError{AudioErrorKind::NoMemory};
    default: return AudioError{AudioErrorKind::OtherAlcError, std::int32_t{code}};
  }
}

std::string failed_tone_line(const AudioError& error) {
  std::string line = "Failed to play sound: ";
  // Uses the plain text, so the code of an unknown error doesn't show in this line.
  line += error.text();
  return line;
}

}  // namespace hanoi
