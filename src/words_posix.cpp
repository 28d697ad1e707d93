/*
 * Gives the install hints that words.cpp adds to its reports; words_windows.cpp defines the same
 * functions, so link only one.
 */
#include "words.hpp"

namespace hanoi {

std::string_view openal_install_hint() {
  return "install a complete OpenAL 1.1 library such as OpenAL Soft "
         "(on Debian and Ubuntu: apt-get install libopenal1)";
}

std::string_view sound_library_install_hint() {
  return "install libsndfile (on Debian and Ubuntu: apt-get install libsndfile1)";
}

}  // namespace hanoi
