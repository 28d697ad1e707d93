// The fake OpenAL library's record of the calls made to it: one line per call,
// "name(arguments) = result", appended to a file, and the words that make up
// such a line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace fake_openal {

class CallLog {
 public:
  // Appends to `path`; an empty path records nothing.
  explicit CallLog(const std::string& path);
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;
  ~CallLog();

  // Writes the line and a line feed, and flushes them at once: the process
  // may end at any moment without running a destructor.
  void write(const std::string& line);

 private:
  std::FILE* file_ = nullptr;
};

// A number in decimal.
std::string decimal(long long value);
// A float or double as printf's %g writes it.
std::string real(double value);
// An enum value in hexadecimal, 0x1004.
std::string enumeration(int value);
// An error code: 0 for none, otherwise in hexadecimal.
std::string code(int value);
// A string in double quotes, bytes outside printable ASCII as \0 or \xHH;
// "null" for a null pointer.
std::string quoted(const char* text);
// A device list the same way, with its names and NULs up to and including the
// closing pair of NULs.
std::string quoted_list(const char* list);
// "data" or "null": a block whose bytes are not written out.
std::string data(const void* block);

// `count` values in braces, {1, 4, 5}; "null" for a null pointer.
template <typename Value, typename Format>
std::string values(const Value* first, std::size_t count, Format format) {
  if (first == nullptr) {
    return "null";
  }
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) {
    text += (i == 0 ? "" : ", ") + format(first[i]);
  }
  return text + "}";
}

}  // namespace fake_openal
