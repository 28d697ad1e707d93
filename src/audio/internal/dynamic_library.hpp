// A shared library loaded at run time, unloaded when its owner goes.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "audio/audio_error.hpp"

namespace hanoi {

// LoadFailure, with the system's description of why.
[[nodiscard]] inline AudioError load_failure(std::string description) {
  return AudioError{AudioErrorKind::LoadFailure, SystemError{std::move(description)}};
}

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

// Looks `name` up in `library` into `address`, unless an earlier name was
// missing; the first that is keeps its error in `missing`. One call per entry
// point of a table fills the table, and one test of `missing` afterwards says
// whether it is whole.
template <typename Function>
void look_up(const DynamicLibrary& library, const char* name, Function& address, std::optional<AudioError>& missing) {
  if (missing) {
    return;
  }
  auto found = library.function(name);
  if (!found) {
    missing = std::move(found.error());
    return;
  }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): what a loader gives is an untyped address
  address = reinterpret_cast<Function>(*found);
}

}  // namespace hanoi
