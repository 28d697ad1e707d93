/*
 * Starts the program under test in a fixed environment, and turns the files it leaves into plain
 * values that tests can compare.
 */
#include "render/render_support.hpp"

#include <sndfile.h>

#include <filesystem>
#include <memory>

namespace hanoi::testing {

ProcessResult run_on_null_backend(const std::vector<std::string>& arguments) {
  ProcessOptions options;
  options.arguments = arguments;
  options.environment = NULL_BACKEND;
  return run_process(HANOI_PROGRAM, options);
}

std::optional<StereoFile> read_stereo(const std::string& path) {
  SF_INFO info{};
  // The deleter closes the file on every return, and is not called for a null handle.
  const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
  // Anything but two channels is refused too, since the block below holds exactly two samples a
  // frame.
  if (!file || info.channels != 2) {
    return std::nullopt;
  }
  StereoFile stereo{info.format, info.samplerate, info.frames, {}, {}};
  // Read in blocks: a stream's header may give no count to size the read by.
  constexpr sf_count_t BLOCK_FRAMES = 4096;
  std::vector<float> block(static_cast<std::size_t>(BLOCK_FRAMES) * 2);
  // The count is in frames, not samples: 100 read fill 200 floats, so i runs from 0 to 198.
  for (sf_count_t read = 0; (read = sf_readf_float(file.get(), block.data(), BLOCK_FRAMES)) > 0;) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(read) * 2; i += 2) {
      stereo.left.push_back(block[i]);
      stereo.right.push_back(block[i + 1]);
    }
  }
  return stereo;
}

std::set<std::string> files_in(const std::string& folder) {
  std::set<std::string> names;
  // Lists hidden files and subfolders' names too, without descending; throws if the folder cannot
  // be opened.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace hanoi::testing
