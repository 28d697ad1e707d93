// A shared library loaded at run time, unloaded when its owner goes.
#pragma once

#include <expected>
#include <string>

#include "audio/audio_error.hpp"

namespace hanoi {

class DynamicLibrary {
 public:
  // Loads the library `name` (UTF-8) through the system's usual search, with
  // all its symbols bound at once. On failure the error is LoadFailure with
  // the system's description.
  [[nodiscard]] static std::expected<DynamicLibrary, AudioError> open(const std::string& name);

  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&&) = delete;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary();

  // The address of the function `name`, or LoadFailure, naming the function,
  // when the library has none of that name.
  [[nodiscard]] std::expected<void*, AudioError> function(const char* name) const;

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}

  void* handle_;
};

}  // namespace hanoi
