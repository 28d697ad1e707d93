#include <io.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "audio/internal/sound_library.hpp"

namespace hanoi {

const char* const SOUND_LIBRARY_NAME = "sndfile.dll";

// The name is chosen first and the file made by libsndfile, by that name:
// a descriptor of the program's C runtime would mean nothing to the library's.
std::expected<SNDFILE*, AudioError> open_temporary(const SoundLibrary::Loaded& sndfile, std::string& name,
                                                   SF_INFO& info) {
  if (_mktemp_s(name.data(), name.size() + 1) != 0) {
    return std::unexpected(file_failure(std::strerror(EEXIST)));
  }
  SNDFILE* handle = sndfile.sf_open(name.c_str(), SFM_WRITE, &info);
  if (handle == nullptr) {
    return std::unexpected(file_failure(sndfile.sf_strerror(nullptr)));
  }
  return handle;
}

std::error_code put_in_place(const std::string& temporary, const std::string& path) {
  std::error_code renamed;
  std::filesystem::rename(temporary, path, renamed);
  return renamed;
}

}  // namespace hanoi
