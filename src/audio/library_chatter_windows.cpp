// OpenAL Soft's log level through the environment; Windows has no alsa-lib.
#include <windows.h>

#include <cstdlib>

#include "audio/library_chatter.hpp"

namespace hanoi {

struct QuietLibraries::Alsa {};

QuietLibraries::QuietLibraries() {
  // 0 logs nothing; a level the user set stays, unchanged. OpenAL Soft may
  // read the environment through a C runtime of its own, so the process's
  // block gets the level as well as this runtime's copy.
  if (std::getenv("ALSOFT_LOGLEVEL") == nullptr) {
    static_cast<void>(_putenv_s("ALSOFT_LOGLEVEL", "0"));
    static_cast<void>(SetEnvironmentVariableW(L"ALSOFT_LOGLEVEL", L"0"));
  }
}

QuietLibraries::~QuietLibraries() = default;

}  // namespace hanoi
