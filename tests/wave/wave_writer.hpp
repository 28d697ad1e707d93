// Runs of the real program whose sound OpenAL Soft's wave writer renders into
// a WAV file, each in a folder of its own.
#pragma once

#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi::testing {

class WaveWriterRun {
 public:
  WaveWriterRun();

  // The file the writer renders into, once the program has opened the device.
  [[nodiscard]] std::string wave_file() const { return folder_.file("output.wav"); }
  [[nodiscard]] const ScratchFolder& folder() const { return folder_; }

  // Options that run the program with `arguments` on the writer, with no
  // configuration of the user's and no backend forced from outside.
  [[nodiscard]] ProcessOptions program_options(std::vector<std::string> arguments) const;

 private:
  ScratchFolder folder_;
};

}  // namespace hanoi::testing
