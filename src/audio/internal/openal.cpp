#include "audio/internal/openal.hpp"

#include <array>
#include <utility>

namespace hanoi {

namespace {

// A relative name with a folder in it would be looked for in the current
// directory, where anyone can plant a library, so off Windows (which keeps the
// current directory out of its search) the macOS framework is named by its
// absolute path. "libopenal.so.1" comes last: it is the name a plain runtime
// install of OpenAL Soft provides, without the development package.
constexpr std::array<const char*, 6> LIBRARY_NAMES{
    "libopenal.so",
    "libopenal.dylib",
#ifdef _WIN32
    "OpenAL.framework/OpenAL",
#else
    "/System/Library/Frameworks/OpenAL.framework/OpenAL",
#endif
    "soft_oal.dll",
    "OpenAL32.dll",
    "libopenal.so.1",
};

// The first library that loads, or the error of the last attempt.
std::expected<DynamicLibrary, AudioError> open_first_library() {
  for (std::size_t i = 0;; ++i) {
    auto library = DynamicLibrary::open(LIBRARY_NAMES[i]);
    if (library || i + 1 == LIBRARY_NAMES.size()) {
      return library;
    }
  }
}

std::expected<OpenAlFunctions, AudioError> look_up_core_api(const DynamicLibrary& library) {
  OpenAlFunctions functions;
  std::optional<AudioError> missing;
  // One look-up per entry point of the table, in its order.
  // NOLINTNEXTLINE(cppcoreguidelines-macro-usage): it expands the table, which only a macro can walk
#define HANOI_LOOK_UP(name, type) look_up(library, #name, functions.name, missing);
  HANOI_OPENAL_CORE_API(HANOI_LOOK_UP)
#undef HANOI_LOOK_UP
  if (missing) {
    return std::unexpected(std::move(*missing));
  }
  return functions;
}

// Whether the library offers `extension` on `device` (null for none), and if
// so the member that `resolve` gives; a zero member, or one that raises an ALC
// error, counts as absent. A pending error is cleared first.
template <typename Resolve>
auto check_extension(const OpenAlFunctions& al, ALCdevice* device, const char* extension, Resolve resolve)
    -> std::optional<decltype(resolve())> {
  al.alcGetError(device);
  if (al.alcIsExtensionPresent(device, extension) != ALC_TRUE) {
    return std::nullopt;
  }
  const auto member = resolve();
  if (!member || al.alcGetError(device) != ALC_NO_ERROR) {
    return std::nullopt;
  }
  return member;
}

// An extension's function, resolved by check_extension, as its own type.
template <typename Function>
Function function_of(const std::optional<ALCvoid*>& address) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): alcGetProcAddress gives an untyped address
  return address ? reinterpret_cast<Function>(*address) : nullptr;
}

}  // namespace

std::expected<OpenAl, AudioError> OpenAl::load() {
  auto library = open_first_library();
  if (!library) {
    return std::unexpected(std::move(library.error()));
  }
  auto functions = look_up_core_api(*library);
  if (!functions) {
    return std::unexpected(std::move(functions.error()));
  }
  return OpenAl(std::move(*library), *functions);
}

OpenAl::OpenAl(DynamicLibrary library, const OpenAlFunctions& functions)
    : library_(std::make_shared<const DynamicLibrary>(std::move(library))), functions_(functions) {
  const OpenAlFunctions& al = functions_;
  all_devices_specifier_ = check_extension(al, nullptr, "ALC_ENUMERATE_ALL_EXT", [&] {
    return al.alcGetEnumValue(nullptr, "ALC_ALL_DEVICES_SPECIFIER");
  });
  set_thread_context_ = function_of<PFNALCSETTHREADCONTEXTPROC>(
      check_extension(al, nullptr, "ALC_EXT_thread_local_context",
                      [&] { return al.alcGetProcAddress(nullptr, "alcSetThreadContext"); }));
}

std::optional<LoopbackFunctions> OpenAl::check_loopback() const {
  const OpenAlFunctions& al = functions_;
  const auto offered = check_extension(al, nullptr, "ALC_SOFT_loopback", [&]() -> std::optional<LoopbackFunctions> {
    const auto function = [&](const char* name) { return std::optional(al.alcGetProcAddress(nullptr, name)); };
    const LoopbackFunctions loopback{
        function_of<LPALCLOOPBACKOPENDEVICESOFT>(function("alcLoopbackOpenDeviceSOFT")),
        function_of<LPALCISRENDERFORMATSUPPORTEDSOFT>(function("alcIsRenderFormatSupportedSOFT")),
        function_of<LPALCRENDERSAMPLESSOFT>(function("alcRenderSamplesSOFT")),
    };
    if (loopback.open_device == nullptr || loopback.is_render_format_supported == nullptr ||
        loopback.render_samples == nullptr) {
      return std::nullopt;
    }
    return loopback;
  });
  return offered ? *offered : std::nullopt;
}

DeviceExtensions OpenAl::check_device_extensions(ALCdevice* device) const {
  const OpenAlFunctions& al = functions_;
  DeviceExtensions extensions;
  extensions.connected = check_extension(al, device, "ALC_EXT_disconnect",
                                         [&] { return al.alcGetEnumValue(device, "ALC_CONNECTED"); });
  extensions.get_integer64 = function_of<LPALCGETINTEGER64VSOFT>(check_extension(
      al, device, "ALC_SOFT_device_clock", [&] { return al.alcGetProcAddress(device, "alcGetInteger64vSOFT"); }));
  if (extensions.get_integer64 != nullptr) {
    al.alcGetIntegerv(device, ALC_FREQUENCY, 1, &extensions.frequency);
    al.alcGetIntegerv(device, ALC_REFRESH, 1, &extensions.refresh);
  }
  return extensions;
}

std::optional<ALCenum> OpenAl::check_hrtf(ALCdevice* device) const {
  const OpenAlFunctions& al = functions_;
  return check_extension(al, device, "ALC_SOFT_HRTF", [&] { return al.alcGetEnumValue(device, "ALC_HRTF_STATUS_SOFT"); });
}

void OpenAl::make_current(ALCcontext* context) const {
  if (set_thread_context_ != nullptr) {
    set_thread_context_(context);
  } else {
    functions_.alcMakeContextCurrent(context);
  }
}

std::expected<void, AudioError> OpenAl::test_al_error() const {
  if (auto error = al_error_from_code(functions_.alGetError())) {
    return std::unexpected(std::move(*error));
  }
  return {};
}

std::expected<void, AudioError> OpenAl::test_alc_error(ALCdevice* device) const {
  if (auto error = alc_error_from_code(functions_.alcGetError(device))) {
    return std::unexpected(std::move(*error));
  }
  return {};
}

}  // namespace hanoi
