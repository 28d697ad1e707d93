#include "words.hpp"

namespace hanoi {

std::string_view openal_install_hint() {
  return "install a complete OpenAL 1.1 library such as OpenAL Soft "
         "(on Debian and Ubuntu: apt-get install libopenal1)";
}

// libsndfile is linked: where it is missing, the program does not start.
std::string_view sound_library_install_hint() { return {}; }

}  // namespace hanoi
