#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "audio/internal/sound_library.hpp"

namespace hanoi {

const char* const SOUND_LIBRARY_NAME = "libsndfile.so.1";

namespace {

// Names tried before the folder counts as full of them.
constexpr int MOST_ATTEMPTS = 100;
constexpr std::string_view NAME_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Creates the file under a fresh ending of `name`, as mkstemp(3) does, but
// with the permissions that any new file of the process gets (0666 less its
// umask, or a folder's default ACL), which mkstemp narrows to 0600. The
// exclusive creation is what makes the name safe; the endings need only be
// unlikely to be taken already. The descriptor, or -1 with errno set.
int create_exclusively(std::string& name) {
  const std::size_t ending = name.size() - 6;
  std::minstd_rand endings(static_cast<std::minstd_rand::result_type>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid()));
  std::uniform_int_distribution<std::size_t> character(0, NAME_CHARACTERS.size() - 1);
  for (int attempt = 0; attempt < MOST_ATTEMPTS; ++attempt) {
    for (std::size_t i = ending; i < name.size(); ++i) {
      name[i] = NAME_CHARACTERS[character(endings)];
    }
    const int descriptor = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) {
      return descriptor;
    }
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

// libsndfile closes the descriptor with the file, and on a failure to open it.
std::expected<SNDFILE*, AudioError> open_temporary(const SoundLibrary::Loaded& sndfile, std::string& name,
                                                   SF_INFO& info) {
  const int descriptor = create_exclusively(name);
  if (descriptor < 0) {
    return std::unexpected(file_failure(std::strerror(errno)));
  }
  SNDFILE* handle = sndfile.sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
  if (handle == nullptr) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    return std::unexpected(file_failure(sndfile.sf_strerror(nullptr)));
  }
  return handle;
}

}  // namespace hanoi
