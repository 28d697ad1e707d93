/*
 * Locates fixtures under a compile-time folder and compares their text with what a test made,
 * rewriting on request.
 */
#include "support/fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/scratch_folder.hpp"

namespace hanoi::testing {

// FIXTURES_DIR must be a string literal, since it is joined to the slash at compile time.
std::string fixture_path(const std::string& name) { return std::string(FIXTURES_DIR "/") + name; }

std::string read_fixture(const std::string& name, const std::string& made) {
  const std::string path = fixture_path(name);
  const std::string checked_in = read_file(path);
  // Being set is enough, even to an empty value or 0; a file that already matches is left
  // untouched.
  if (std::getenv("HANOI_REWRITE_FIXTURES") != nullptr && checked_in != made) {
    write_file(path, made);
    ADD_FAILURE() << "rewrote " << path << ": read git diff before you commit it";
  }
  return checked_in;
}

}  // namespace hanoi::testing
