// Files of the tests: a folder of its own for one test, and reading a file.
#pragma once

#include <string>

namespace hanoi::testing {

// A folder of its own for one test, removed with everything in it when the
// test is done.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& contents) const;

 private:
  std::string path_;
};

// The bytes of a file, all of them; empty when it cannot be read.
std::string read_file(const std::string& path);
// Replaces the file's bytes with `contents`.
void write_file(const std::string& path, const std::string& contents);

}  // namespace hanoi::testing
