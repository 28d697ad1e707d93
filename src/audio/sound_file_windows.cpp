#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>

#include "audio/internal/sound_library.hpp"

namespace hanoi {

const char* const SOUND_LIBRARY_NAME = "sndfile.dll";

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// The most bytes that one call of the C runtime reads or writes.
std::size_t at_most_once(std::size_t count) { return std::min<std::size_t>(count, INT_MAX); }

}  // namespace

// Windows makes no file without a name: the file has its hidden name from
// the start, and one that a process killed outright leaves stays.
std::expected<TemporaryFile, std::error_code> create_temporary(const std::string& path) {
  std::string name = temporary_name_for(path);
  if (_mktemp_s(name.data(), name.size() + 1) != 0) {
    return std::unexpected(std::error_code(EEXIST, std::generic_category()));
  }
  const int descriptor = _wopen(std::filesystem::path(name).c_str(),
                                _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) {
    return std::unexpected(last_error());
  }
  return TemporaryFile{descriptor, std::move(name)};
}

std::error_code name_temporary(TemporaryFile& /*file*/, const std::string& /*path*/) { return {}; }

std::error_code close_descriptor(int descriptor) { return _close(descriptor) == 0 ? std::error_code{} : last_error(); }

std::int64_t write_descriptor(int descriptor, const void* bytes, std::size_t count) {
  return _write(descriptor, bytes, static_cast<unsigned>(at_most_once(count)));
}

std::int64_t read_descriptor(int descriptor, void* bytes, std::size_t count) {
  return _read(descriptor, bytes, static_cast<unsigned>(at_most_once(count)));
}

std::int64_t seek_descriptor(int descriptor, std::int64_t offset) { return _lseeki64(descriptor, offset, SEEK_SET); }

std::error_code put_in_place(const std::string& temporary, const std::string& path) {
  std::error_code renamed;
  std::filesystem::rename(temporary, path, renamed);
  return renamed;
}

}  // namespace hanoi
