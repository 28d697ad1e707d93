// Libraries loaded through the dynamic loader of a POSIX system: dlopen,
// dlsym and dlclose.
#include "audio/internal/dynamic_library.hpp"

#include <dlfcn.h>

#include <utility>

namespace hanoi {

std::expected<DynamicLibrary, AudioError> DynamicLibrary::open(const std::string& name) {
  // RTLD_LOCAL keeps the library's symbols out of the search that resolves references in libraries
  // loaded later.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return std::unexpected(load_failure(reason != nullptr ? reason : name + ": cannot be loaded"));
  }
  return DynamicLibrary(handle);
}

std::expected<void*, AudioError> DynamicLibrary::function(const char* name) const {
  // Clears any older error, so that a reason read below belongs to this look-up; a symbol that
  // exists at address null leaves none and gets the fallback text.
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    const char* reason = dlerror();
    return std::unexpected(load_failure(reason != nullptr ? reason : std::string(name) + ": null address"));
  }
  return address;
}

// The emptied source skips dlclose in its destructor, so one open is matched by one close.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) {
    dlclose(handle_);
  }
}

}  // namespace hanoi
