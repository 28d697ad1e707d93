#include "audio/device_list.hpp"

#include <cstddef>
#include <cstring>

namespace hanoi {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

struct LeadByte {
  std::size_t length = 0;         // of the whole sequence; 0 for a byte that cannot start one
  unsigned char second_low = 0;   // range of the second byte, which rules out
  unsigned char second_high = 0;  // overlong forms, surrogates and values beyond U+10FFFF
};

LeadByte classify_lead(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return {2, 0x80, 0xBF};
  }
  if (byte == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (byte == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (byte >= 0xE1 && byte <= 0xEF) {
    return {3, 0x80, 0xBF};
  }
  if (byte == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (byte >= 0xF1 && byte <= 0xF3) {
    return {4, 0x80, 0xBF};
  }
  if (byte == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  return {0};
}

// The bytes at the start of `bytes` that form one sequence: a valid one, or
// the maximal subpart of one that is replaced as a whole (at least one byte).
struct Sequence {
  std::size_t length;
  bool valid;
};

Sequence scan_sequence(std::string_view bytes) {
  const LeadByte lead = classify_lead(static_cast<unsigned char>(bytes[0]));
  if (lead.length == 0) {
    return {1, false};
  }
  std::size_t scanned = 1;
  for (; scanned < lead.length && scanned < bytes.size(); ++scanned) {
    const auto byte = static_cast<unsigned char>(bytes[scanned]);
    const unsigned char low = scanned == 1 ? lead.second_low : 0x80;
    const unsigned char high = scanned == 1 ? lead.second_high : 0xBF;
    if (byte < low || byte > high) {
      return {scanned, false};
    }
  }
  return {scanned, scanned == lead.length};
}

}  // namespace

std::vector<std::string> parse_device_list(const char* list) {
  std::vector<std::string> names;
  // OpenAL Soft gives a single NUL when it has no output at all, so a NUL at
  // the start ends the list there: the byte after it is not the list's.
  if (list == nullptr || list[0] == '\0') {
    return names;
  }
  for (const char* name = list;; ) {
    const std::size_t length = std::strlen(name);
    names.emplace_back(name, length);
    if (name[length + 1] == '\0') {
      return names;
    }
    name += length + 1;
  }
}

std::string repair_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    if (static_cast<unsigned char>(bytes[0]) < 0x80) {
      text += bytes[0];
      bytes.remove_prefix(1);
      continue;
    }
    const Sequence sequence = scan_sequence(bytes);
    text += sequence.valid ? bytes.substr(0, sequence.length) : REPLACEMENT_CHARACTER;
    bytes.remove_prefix(sequence.length);
  }
  return text;
}

}  // namespace hanoi
