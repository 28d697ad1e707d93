// The program's one argument, the number of discs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hanoi {

inline constexpr std::uint32_t DEFAULT_DISC_COUNT = 8;

// Reads a disc count: at most one leading '+', then one or more ASCII digits
// and nothing else, with a value from 0 to 4294967295 (leading zeros allowed).
// The argument is taken as bytes; anything else gives no count.
[[nodiscard]] std::optional<std::uint32_t> parse_disc_count(std::string_view argument);

// Whether an argument that is no disc count was meant as an option: a "-"
// followed by anything but a digit, as in "--foo" or "-x". "-3" is a disc
// count with a sign it may not have, and "-" alone is no option either.
[[nodiscard]] bool looks_like_option(std::string_view argument);

// The argument as it can safely be shown in a message between double quotes:
// printable ASCII as it is, every other byte, the backslash and the double
// quote as \xNN.
[[nodiscard]] std::string quote_argument(std::string_view argument);

}  // namespace hanoi
