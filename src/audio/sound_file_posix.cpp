#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "audio/internal/sound_library.hpp"

namespace hanoi {

const char* const SOUND_LIBRARY_NAME = "libsndfile.so.1";

namespace {

// The permissions that a file made by open(2) would have.
mode_t usual_permissions() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666U & ~mask);
}

void remove_temporary(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
}

}  // namespace

// libsndfile closes the descriptor with the file, and on a failure to open it.
std::expected<SNDFILE*, AudioError> open_temporary(const SoundLibrary::Loaded& sndfile, std::string& name,
                                                   SF_INFO& info) {
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) {
    return std::unexpected(file_failure(std::strerror(errno)));
  }
  if (fchmod(descriptor, usual_permissions()) != 0) {
    const int error = errno;
    close(descriptor);
    remove_temporary(name);
    return std::unexpected(file_failure(std::strerror(error)));
  }
  SNDFILE* handle = sndfile.sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
  if (handle == nullptr) {
    remove_temporary(name);
    return std::unexpected(file_failure(sndfile.sf_strerror(nullptr)));
  }
  return handle;
}

}  // namespace hanoi
