// How many processors the program may run on, which sets how many threads a
// render mixes on unless --jobs says.
#pragma once

#include <cstdint>

namespace hanoi {

// The processors that this process may run on, as its affinity has them (as
// nproc counts them); at least 1.
[[nodiscard]] std::uint32_t available_processors();

}  // namespace hanoi
