// OpenAL Soft's log level through the environment, and alsa-lib's error
// handler through its own switch, snd_lib_error_set_handler.
#include <cstdlib>
#include <optional>
#include <utility>

#include "audio/internal/dynamic_library.hpp"
#include "audio/library_chatter.hpp"

namespace hanoi {

namespace {

// alsa-lib's snd_lib_error_handler_t and snd_lib_error_set_handler, as
// <alsa/error.h> declares them: alsa-lib is no dependency of the build.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

// NOLINTNEXTLINE(cert-dcl50-cpp): the handler's type is alsa-lib's, variadic as it calls it
void drop_alsa_message(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

}  // namespace

struct QuietLibraries::Alsa {
  DynamicLibrary library;
  SetAlsaErrorHandler set_error_handler;
};

QuietLibraries::QuietLibraries() {
  // 0 logs nothing; a level the user set stays, unchanged.
  static_cast<void>(setenv("ALSOFT_LOGLEVEL", "0", 0));
  // The name OpenAL Soft loads alsa-lib by, so that both reach one copy.
  auto library = DynamicLibrary::open("libasound.so.2");
  if (!library) {
    return;
  }
  SetAlsaErrorHandler set_error_handler = nullptr;
  std::optional<AudioError> missing;
  look_up(*library, "snd_lib_error_set_handler", set_error_handler, missing);
  if (missing) {
    return;
  }
  set_error_handler(drop_alsa_message);
  alsa_ = std::make_unique<Alsa>(Alsa{std::move(*library), set_error_handler});
}

QuietLibraries::~QuietLibraries() {
  // A null handler is alsa-lib's own, which writes to standard error.
  if (alsa_) {
    alsa_->set_error_handler(nullptr);
  }
}

}  // namespace hanoi
