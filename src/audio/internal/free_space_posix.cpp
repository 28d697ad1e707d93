// The room left on a file system, as statvfs says it.
#include <sys/statvfs.h>

#include <filesystem>

#include "audio/internal/free_space.hpp"

namespace hanoi {

std::optional<std::uint64_t> free_space_for(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  struct statvfs room {};
  if (statvfs(folder.c_str(), &room) != 0) {
    return std::nullopt;
  }
  // The blocks that a process without the superuser's reserve may take.
  return static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
}

}  // namespace hanoi
