/*
 * Gives the install hints for Windows, naming for each library the DLL to put in the program's
 * folder.
 */
#include "words.hpp"

namespace hanoi {

std::string_view openal_install_hint() {
  return "install a complete OpenAL 1.1 library such as OpenAL Soft, "
         "or put its soft_oal.dll beside hanoi.exe";
}

std::string_view sound_library_install_hint() {
  return "install libsndfile for Windows and put its sndfile.dll beside hanoi.exe";
}

}  // namespace hanoi
