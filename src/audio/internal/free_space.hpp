// How much room a file system has left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hanoi {

// The bytes that the file system holding the folder of the file `path`
// has free for the program's files; none where the system cannot tell.
[[nodiscard]] std::optional<std::uint64_t> free_space_for(const std::string& path);

}  // namespace hanoi
