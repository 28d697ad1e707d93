// libsndfile, loaded at run time on every system: the entry points that the
// program uses, looked up by name, and the two things that each system does
// its own way (sound_file_posix.cpp, sound_file_windows.cpp): the library's
// file name, and the making and opening of a file's temporary name.
#pragma once

#include <sndfile.h>

#include <expected>
#include <string>
#include <system_error>
#include <utility>

#include "audio/audio_error.hpp"
#include "audio/internal/dynamic_library.hpp"
#include "audio/sound_file.hpp"

namespace hanoi {

// Both ways to open a file are looked up, so that the table is the same
// everywhere: by its descriptor where the program made the file itself, and
// by name on Windows, whose library need not share the program's C runtime
// and so its descriptors.
// NOLINTBEGIN(cppcoreguidelines-macro-usage): a table that only a macro can walk
#define HANOI_SNDFILE_API(X) \
  X(sf_command) \
  X(sf_format_check) \
  X(sf_open) \
  X(sf_open_fd) \
  X(sf_open_virtual) \
  X(sf_writef_short) \
  X(sf_writef_float) \
  X(sf_write_raw) \
  X(sf_strerror) \
  X(sf_error_number) \
  X(sf_close)
// NOLINTEND(cppcoreguidelines-macro-usage)

struct SoundLibrary::Loaded {
  explicit Loaded(DynamicLibrary loaded) : library(std::move(loaded)) {}

// NOLINTNEXTLINE(cppcoreguidelines-macro-usage,bugprone-macro-parentheses): a member declared by its name
#define HANOI_SNDFILE_ADDRESS(name) decltype(&::name) name = nullptr;
  HANOI_SNDFILE_API(HANOI_SNDFILE_ADDRESS)
#undef HANOI_SNDFILE_ADDRESS
  DynamicLibrary library;
};

// The file name that the system's loader finds libsndfile by.
extern const char* const SOUND_LIBRARY_NAME;

// Makes a file under `name`, a path whose last six characters are XXXXXX,
// which become those of a name that no other file has, and opens it for
// libsndfile to write as `info` says. The file is removed again when it
// cannot be opened. FileFailure, with the reason, when either fails.
[[nodiscard]] std::expected<SNDFILE*, AudioError> open_temporary(const SoundLibrary::Loaded& sndfile,
                                                                 std::string& name, SF_INFO& info);

// Renames the finished file `temporary` to `path`, in place of any file that
// `path` names already; the system's error where it cannot.
[[nodiscard]] std::error_code put_in_place(const std::string& temporary, const std::string& path);

// A file that could not be made, written or finished, for `reason`.
[[nodiscard]] AudioError file_failure(std::string reason);

}  // namespace hanoi
