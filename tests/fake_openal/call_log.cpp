/*
 * Turns argument and result values into words and appends finished lines to the log file. The
 * number words share one printf-style formatter, and both kinds of quoted string share one
 * byte-by-byte escaper.
 */
#include "call_log.hpp"

#include <array>
#include <cstring>

namespace fake_openal {

CallLog::CallLog(const std::string& path) {
  if (!path.empty()) {
    // Binary, so that a Windows build writes the same line feeds.
    file_ = std::fopen(path.c_str(), "ab");
  }
}

CallLog::~CallLog() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

void CallLog::write(const std::string& line) {
  // Null for an empty path and also when fopen failed, so the calls then go unrecorded without an
  // error.
  if (file_ == nullptr) {
    return;
  }
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

namespace {

template <typename... Values>
std::string printed(const char* format, Values... values) {
  std::array<char, 64> text{};
  // The returned length ignores truncation, so a text must stay under 64 characters; the longest
  // %lld takes 20.
  const int length = std::snprintf(text.data(), text.size(), format, values...);
  return std::string(text.data(), static_cast<std::size_t>(length));
}

void append_byte(std::string& text, unsigned char byte) {
  if (byte == '\0') {
    text += "\\0";
  } else if (byte == '"' || byte == '\\') {
    text += '\\';
    text += static_cast<char>(byte);
  } else if (byte >= 0x20 && byte < 0x7F) {
    text += static_cast<char>(byte);
  } else {
    text += printed("\\x%02X", static_cast<unsigned>(byte));
  }
}

std::string quoted_bytes(const char* bytes, std::size_t length) {
  std::string text = "\"";
  for (std::size_t i = 0; i < length; ++i) {
    // Without the unsigned cast, a byte like 0xC3 could sign-extend and print as \xFFFFFFC3.
    append_byte(text, static_cast<unsigned char>(bytes[i]));
  }
  return text + "\"";
}

}  // namespace

std::string decimal(long long value) { return printed("%lld", value); }

std::string real(double value) { return printed("%g", value); }

std::string enumeration(int value) { return printed("0x%X", static_cast<unsigned>(value)); }

std::string code(int value) { return value == 0 ? "0" : enumeration(value); }

std::string quoted(const char* text) {
  return text == nullptr ? "null" : quoted_bytes(text, std::strlen(text));
}

std::string quoted_list(const char* list) {
  if (list == nullptr) {
    return "null";
  }
  std::size_t length = 0;
  // For A\0B\0\0 this stops at length 3, and adding 2 keeps both closing NULs.
  while (list[length] != '\0' || list[length + 1] != '\0') {
    ++length;
  }
  return quoted_bytes(list, length + 2);
}

std::string data(const void* block) { return block == nullptr ? "null" : "data"; }

}  // namespace fake_openal
