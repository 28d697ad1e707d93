// The rules of an OpenAL device list and of UTF-8, stated on their own terms
// for the device-list fuzz target to check the code against. They live apart
// from the target so that libFuzzer does not instrument them: their coverage
// and comparisons say nothing about the code under test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hanoi::fuzz {

// The names in a list that holds two NULs in a row somewhere: none when it
// starts with a NUL; otherwise the list ends at the first two, and the bytes
// before them are split at every NUL.
std::vector<std::string> names_by_the_rules(std::string_view list);

// Whether `bytes` are well-formed UTF-8.
bool is_valid_by_the_rules(std::string_view bytes);

// `bytes` with every maximal ill-formed subpart replaced by one U+FFFD.
std::string repaired_by_the_rules(std::string_view bytes);

}  // namespace hanoi::fuzz
