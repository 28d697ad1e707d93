// What the libraries under the program write to standard error of their own
// accord: OpenAL Soft's log and alsa-lib's error messages. Standard error is
// the program's, so a run holds them back unless it is asked to be verbose.
#pragma once

#include <memory>

namespace hanoi {

// While it lives, the libraries keep their messages to themselves: OpenAL
// Soft logs nothing, unless the user's own ALSOFT_LOGLEVEL says otherwise,
// and alsa-lib's errors go to a handler that drops them, where alsa-lib can
// be loaded (it is looked for as OpenAL is, at run time). Made before OpenAL
// is loaded, which reads its log level once; gives alsa-lib its own handler
// back as it goes. The program's own lines are written past both.
class QuietLibraries {
 public:
  QuietLibraries();
  QuietLibraries(const QuietLibraries&) = delete;
  QuietLibraries& operator=(const QuietLibraries&) = delete;
  QuietLibraries(QuietLibraries&&) = delete;
  QuietLibraries& operator=(QuietLibraries&&) = delete;
  ~QuietLibraries();

 private:
  // alsa-lib, loaded, with its handler set; none where it is not there.
  struct Alsa;
  std::unique_ptr<Alsa> alsa_;
};

}  // namespace hanoi
