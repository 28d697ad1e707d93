// The list of output devices as OpenAL reports it, and its names as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hanoi {

// Splits an OpenAL device list, names separated by NUL and ended by two NULs,
// into its names, copied out. A null list and a list that starts with a NUL
// have no names.
[[nodiscard]] std::vector<std::string> parse_device_list(const char* list);

// `bytes` as valid UTF-8: every ill-formed sequence (a maximal subpart of one)
// becomes U+FFFD, everything else is kept as it is.
[[nodiscard]] std::string repair_utf8(std::string_view bytes);

}  // namespace hanoi
