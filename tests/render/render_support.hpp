// What the render tests share: the program run on OpenAL Soft's null
// backend, a sound file read back through libsndfile, a folder's files.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace hanoi::testing {

// The program on the real OpenAL Soft, whose device listing is the null
// backend's alone: a render, or a live run on no sound card.
ProcessResult run_on_null_backend(const std::vector<std::string>& arguments);

// A stereo sound file as libsndfile reads it, channels apart, with the frames
// its header gives (SF_COUNT_MAX where a stream left them unknown).
struct StereoFile {
  int format = 0;
  int rate = 0;
  std::int64_t frames_in_header = 0;
  std::vector<float> left;
  std::vector<float> right;
};
std::optional<StereoFile> read_stereo(const std::string& path);

// The files in a folder, by name.
std::set<std::string> files_in(const std::string& folder);

}  // namespace hanoi::testing
