#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// Makes a file under a fresh ending of `name` by `attempt`, which takes a
// name and gives the call's result, -1 with errno set where it failed: as
// mkstemp(3) does, but with the file made as `attempt` makes it. It is the
// exclusive making that keeps the name safe; the endings need only be
// unlikely to be taken already. The attempt's result, -1 with errno set
// where every name was taken.
template <typename Attempt>
int with_fresh_name(std::string& name, Attempt attempt) {
  const std::size_t ending = name.size() - 6;
  std::minstd_rand endings(static_cast<std::minstd_rand::result_type>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid()));
  std::uniform_int_distribution<std::size_t> character(0, NAME_CHARACTERS.size() - 1);
  for (int attempt_count = 0; attempt_count < MOST_ATTEMPTS; ++attempt_count) {
    for (std::size_t i = ending; i < name.size(); ++i) {
      name[i] = NAME_CHARACTERS[character(endings)];
    }
    const int result = attempt(name.c_str());
    if (result >= 0 || errno != EEXIST) {
      return result;
    }
  }
  errno = EEXIST;
  return -1;
}

// The permissions that any new file of the process gets: 0666 less its umask,
// or a folder's default ACL, where mkstemp(3) would narrow them to 0600.
constexpr mode_t NEW_FILE_MODE = 0666;

// Where the file without a name open on `descriptor` can be linked from, to
// give it a name: its entry in /proc.
std::string entry_of(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// Whether a file without a name can be given one: where /proc shows the
// process's descriptors.
bool can_name_unnamed_files() { return access("/proc/self/fd", X_OK) == 0; }

std::error_code last_error() { return {errno, std::generic_category()}; }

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

std::expected<TemporaryFile, std::error_code> create_temporary(const std::string& path) {
  // A file without a name, in the folder, which goes with the process if it
  // ends before the file is finished, however it ends.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (can_name_unnamed_files()) {
    const int unnamed = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, NEW_FILE_MODE);
    if (unnamed >= 0) {
      return TemporaryFile{unnamed, {}};
    }
  }
  // A file system that makes none: a hidden name from the start.
  std::string name = temporary_name_for(path);
  const int named = with_fresh_name(
      name, [](const char* fresh) { return open(fresh, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE); });
  if (named < 0) {
    return std::unexpected(last_error());
  }
  return TemporaryFile{named, std::move(name)};
}

std::error_code name_temporary(TemporaryFile& file, const std::string& path) {
  if (!file.name.empty()) {
    return {};
  }
  std::string name = temporary_name_for(path);
  const std::string entry = entry_of(file.descriptor);
  if (with_fresh_name(name, [&entry](const char* fresh) {
        return linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, fresh, AT_SYMLINK_FOLLOW);
      }) != 0) {
    return last_error();
  }
  file.name = std::move(name);
  return {};
}

std::error_code close_descriptor(int descriptor) { return close(descriptor) == 0 ? std::error_code{} : last_error(); }

std::int64_t write_descriptor(int descriptor, const void* bytes, std::size_t count) {
  return write(descriptor, bytes, count);
}

std::int64_t read_descriptor(int descriptor, void* bytes, std::size_t count) { return read(descriptor, bytes, count); }

std::int64_t seek_descriptor(int descriptor, std::int64_t offset) { return lseek(descriptor, offset, SEEK_SET); }

}  // namespace hanoi
