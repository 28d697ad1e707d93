// Libraries loaded through Windows' own loader: LoadLibraryW, GetProcAddress
// and FreeLibrary.
#include "audio/internal/dynamic_library.hpp"

#include <windows.h>

#include <utility>

namespace hanoi {

namespace {

std::wstring to_utf16(const std::string& text) {
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string to_utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

// The description of the thread's last error, as the system words it.
std::string last_system_error() {
  const DWORD code = GetLastError();
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the buffer's address, as the call takes it
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (length == 0) {
    return "system error " + std::to_string(code);
  }
  std::string description = to_utf8(message, static_cast<int>(length));
  LocalFree(message);
  while (!description.empty() && (description.back() == '\n' || description.back() == '\r')) {
    description.pop_back();
  }
  return description;
}

// Leaves the current directory out of the search for libraries, where anyone
// could have planted one; the program's own folder and the system's stay.
void keep_current_directory_out_of_search() {
  static const bool done = SetDllDirectoryW(L"") != 0;
  static_cast<void>(done);
}

}  // namespace

std::expected<DynamicLibrary, AudioError> DynamicLibrary::open(const std::string& name) {
  keep_current_directory_out_of_search();
  HMODULE handle = LoadLibraryW(to_utf16(name).c_str());
  if (handle == nullptr) {
    return std::unexpected(load_failure(last_system_error()));
  }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a module's handle, kept untyped
  return DynamicLibrary(reinterpret_cast<void*>(handle));
}

std::expected<void*, AudioError> DynamicLibrary::function(const char* name) const {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (address == nullptr) {
    // The system's text ("The specified procedure could not be found.") does
    // not say which procedure; dlerror's on other systems does.
    return std::unexpected(load_failure(std::string(name) + ": " + last_system_error()));
  }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): what the loader gives is an untyped address
  return reinterpret_cast<void*>(address);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) {
    FreeLibrary(static_cast<HMODULE>(handle_));
  }
}

}  // namespace hanoi
