// Fuzz target: parse_device_list and repair_utf8 against the rules of an
// OpenAL device list and of UTF-8 (device_list_rules.hpp).
//
// The input is the list's bytes; two NULs are put after them, as OpenAL ends
// every list, so the list ends within the input or right after it. The whole
// input and every name parsed from it are then repaired.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/device_list.hpp"
#include "fuzz/device_list_rules.hpp"
#include "fuzz/disagreement.hpp"

namespace {

using hanoi::fuzz::report_disagreement;

std::string shown(const std::vector<std::string>& names) {
  std::string text = "[";
  for (const auto& name : names) {
    text += (text.size() > 1 ? ", \"" : "\"") + name + "\"";
  }
  return text + "]";
}

void check_repair(std::string_view bytes) {
  const std::string got = hanoi::repair_utf8(bytes);
  const std::string expected = hanoi::fuzz::repaired_by_the_rules(bytes);
  if (got != expected) {
    report_disagreement("repair_utf8", bytes, got, expected);
  }
  if (!hanoi::fuzz::is_valid_by_the_rules(got)) {
    report_disagreement("repair_utf8", bytes, got, "valid UTF-8");
  }
  if (hanoi::fuzz::is_valid_by_the_rules(bytes) && got != bytes) {
    report_disagreement("repair_utf8", bytes, got, bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string list(reinterpret_cast<const char*>(data), size);
  list.append(2, '\0');
  const auto got = hanoi::parse_device_list(list.c_str());
  const auto expected = hanoi::fuzz::names_by_the_rules(list);
  if (got != expected) {
    report_disagreement("parse_device_list", list, shown(got), shown(expected));
  }
  check_repair(std::string_view(list).substr(0, size));
  for (const auto& name : got) {
    check_repair(name);
  }
  return 0;
}
