#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

// An earlier file at least this large is removed apart (remove_apart).
constexpr off_t LARGE_FILE_BYTES = off_t{1} << 20U;

// Removes the file `name` in a process that nobody waits for: a child that
// makes a grandchild to do it and ends at once, so that no process is left
// for this one to reap. The system frees what a file holds, on the disk and
// in memory, when its last name goes, which for one of some hundred
// megabytes takes a good part of a second; the run's end (a stop's among
// them, which has 100 ms) waits for none of it. Both processes call only what
// is safe after a fork in a program with threads; the grandchild closes every
// descriptor first, so that whoever reads the program's output does not wait
// for it. Where no child can be made, the file is removed here.
void remove_apart(const std::string& name) {
  const char* const path = name.c_str();
  const pid_t child = fork();
  if (child < 0) {
    unlink(path);
    return;
  }
  if (child == 0) {
    if (fork() == 0) {
      close_range(0, ~0U, 0);
      unlink(path);
    }
    _exit(0);
  }
  waitpid(child, nullptr, 0);
}

// Removes the earlier file that a new one has taken the name of, now under
// `name`: a large one in a process of its own, a small one at once.
void remove_earlier(const std::string& name) {
  struct stat earlier {};
  if (stat(name.c_str(), &earlier) == 0 && earlier.st_size >= LARGE_FILE_BYTES) {
    remove_apart(name);
  } else {
    unlink(name.c_str());
  }
}

}  // namespace

std::error_code put_in_place(const std::string& temporary, const std::string& path) {
  // Where `path` names a file already, the two swap their names at once, so
  // that `path` always names a whole file, and the earlier one, now under the
  // temporary name, goes apart. A rename over it would do as much in one
  // step, but the file system would first write the whole new file out
  // (ext4's auto_da_alloc), which for a file of a few hundred megabytes just
  // written takes a good part of a second.
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    remove_earlier(temporary);
    return {};
  }
  // Nothing to swap with, or a file system that cannot swap: a plain rename.
  std::error_code renamed;
  std::filesystem::rename(temporary, path, renamed);
  return renamed;
}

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
