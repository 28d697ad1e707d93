// libsndfile, loaded at run time on every system: the entry points that the
// program uses, looked up by name, and what each system does its own way
// (sound_file_posix.cpp, sound_file_windows.cpp): the library's file name,
// and the file that a render writes, from its making to its name.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <system_error>
#include <utility>

#include "audio/audio_error.hpp"
#include "audio/internal/dynamic_library.hpp"
#include "audio/sound_file.hpp"

namespace hanoi {

// Every file is opened through the program's own reads and writes
// (sf_open_virtual), which see each write to its end, whatever the encoder
// does with what they return, and use the program's C runtime, which on
// Windows need not be the library's.
// NOLINTBEGIN(cppcoreguidelines-macro-usage): a table that only a macro can walk
#define HANOI_SNDFILE_API(X) \
  X(sf_command) \
  X(sf_format_check) \
  X(sf_open_virtual) \
  X(sf_seek) \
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

// The file that a render writes until it is finished: its descriptor, and
// its name in the folder, which a file without one (Linux's O_TMPFILE) gets
// only when it is finished, so that a process killed outright leaves nothing.
struct TemporaryFile {
  int descriptor = -1;
  std::string name;  // empty while it has none
};

// The hidden name, in the folder of `path`, that a file becomes `path` under:
// as short as it can be, so that any name that the folder takes has one, and
// ending in XXXXXX, for the six characters of a name that no other file has.
[[nodiscard]] std::string temporary_name_for(const std::string& path);

// Makes the file that becomes `path`, empty, for writing, with the
// permissions of any new file of the process: without a name where the file
// system can, and otherwise under a fresh temporary_name_for. The system's
// error where it cannot.
[[nodiscard]] std::expected<TemporaryFile, std::error_code> create_temporary(const std::string& path);

// Gives the finished `file` a fresh temporary name, unless it has one.
[[nodiscard]] std::error_code name_temporary(TemporaryFile& file, const std::string& path);

// Closes the descriptor: the system's error where what was written did not
// all get into the file.
[[nodiscard]] std::error_code close_descriptor(int descriptor);

// Writes, reads or moves to an offset from the start, as the system's own
// calls do: the bytes written or read, or the new offset; -1, with errno set,
// on a failure.
[[nodiscard]] std::int64_t write_descriptor(int descriptor, const void* bytes, std::size_t count);
[[nodiscard]] std::int64_t read_descriptor(int descriptor, void* bytes, std::size_t count);
[[nodiscard]] std::int64_t seek_descriptor(int descriptor, std::int64_t offset);

// Renames the finished file `temporary` to `path`, in place of any file that
// `path` names already; the system's error where it cannot.
[[nodiscard]] std::error_code put_in_place(const std::string& temporary, const std::string& path);

// A file that could not be made, written or finished, for `reason`.
[[nodiscard]] AudioError file_failure(std::string reason);

}  // namespace hanoi
