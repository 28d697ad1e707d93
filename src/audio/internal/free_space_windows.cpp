// The room left on a volume, as GetDiskFreeSpaceExW says it.
#include <windows.h>

#include <filesystem>

#include "audio/internal/free_space.hpp"

namespace hanoi {

std::optional<std::uint64_t> free_space_for(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  ULARGE_INTEGER available{};
  if (GetDiskFreeSpaceExW(folder.wstring().c_str(), &available, nullptr, nullptr) == 0) {
    return std::nullopt;
  }
  return available.QuadPart;
}

}  // namespace hanoi
