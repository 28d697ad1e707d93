#include "fuzz/device_list_rules.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace hanoi::fuzz {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// UTF-8 is the shortest encoding of each Unicode scalar value: U+0000 to
// U+10FFFF without the surrogates U+D800 to U+DFFF.
std::string encode(char32_t value) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (value < 0x80) return {byte(value)};
  if (value < 0x800) return {byte(0xC0 | value >> 6), byte(0x80 | (value & 0x3F))};
  if (value < 0x10000) {
    return {byte(0xE0 | value >> 12), byte(0x80 | (value >> 6 & 0x3F)), byte(0x80 | (value & 0x3F))};
  }
  return {byte(0xF0 | value >> 18), byte(0x80 | (value >> 12 & 0x3F)), byte(0x80 | (value >> 6 & 0x3F)),
          byte(0x80 | (value & 0x3F))};
}

// Up to four bytes as one number, their count included.
std::uint64_t key_of(std::string_view bytes) {
  std::uint64_t key = bytes.size();
  for (const char c : bytes) {
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

// Every well-formed sequence, and every proper beginning of one, made by
// encoding every scalar value.
class Utf8Rules {
 public:
  Utf8Rules() {
    for (char32_t value = 0; value <= 0x10FFFF; ++value) {
      if (value >= 0xD800 && value <= 0xDFFF) {
        continue;
      }
      const std::string sequence = encode(value);
      sequences_.push_back(key_of(sequence));
      for (std::size_t length = 1; length < sequence.size(); ++length) {
        beginnings_.push_back(key_of(std::string_view(sequence).substr(0, length)));
      }
    }
    for (auto* keys : {&sequences_, &beginnings_}) {
      std::sort(keys->begin(), keys->end());
      keys->erase(std::unique(keys->begin(), keys->end()), keys->end());
    }
  }

  // The bytes at the start of `bytes` that make one well-formed sequence, or
  // else its maximal ill-formed subpart: the longest beginning of a
  // well-formed sequence there, or the first byte when there is none.
  std::string_view next_piece(std::string_view bytes, bool& well_formed) const {
    std::size_t length = 1;
    for (std::size_t tried = 1; tried <= std::min<std::size_t>(4, bytes.size()); ++tried) {
      const auto piece = bytes.substr(0, tried);
      if (contains(sequences_, piece)) {
        well_formed = true;
        return piece;
      }
      if (!contains(beginnings_, piece)) {
        break;
      }
      length = tried;
    }
    well_formed = false;
    return bytes.substr(0, length);
  }

 private:
  static bool contains(const std::vector<std::uint64_t>& keys, std::string_view bytes) {
    return std::binary_search(keys.begin(), keys.end(), key_of(bytes));
  }

  std::vector<std::uint64_t> sequences_;
  std::vector<std::uint64_t> beginnings_;
};

const Utf8Rules& utf8_rules() {
  static const Utf8Rules rules;
  return rules;
}

}  // namespace

std::vector<std::string> names_by_the_rules(std::string_view list) {
  if (list[0] == '\0') {
    return {};
  }
  std::size_t end = 0;
  while (list[end] != '\0' || list[end + 1] != '\0') {
    ++end;
  }
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= end; ++i) {
    if (i == end || list[i] == '\0') {
      names.emplace_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

bool is_valid_by_the_rules(std::string_view bytes) {
  while (!bytes.empty()) {
    bool well_formed = false;
    bytes.remove_prefix(utf8_rules().next_piece(bytes, well_formed).size());
    if (!well_formed) {
      return false;
    }
  }
  return true;
}

std::string repaired_by_the_rules(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) {
    bool well_formed = false;
    const auto piece = utf8_rules().next_piece(bytes, well_formed);
    text += well_formed ? piece : REPLACEMENT_CHARACTER;
    bytes.remove_prefix(piece.size());
  }
  return text;
}

}  // namespace hanoi::fuzz
