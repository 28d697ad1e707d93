// What the program's files and streams share in libsndfile's eyes: what it is
// told of a stereo file, and the file that its virtual I/O reads, writes and
// seeks in, whose calls go to a target of the program's own.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "audio/sound_file.hpp"

namespace hanoi {

// What libsndfile is told of a stereo file of format `code` at `rate`.
[[nodiscard]] inline SF_INFO stereo_file(int code, std::int32_t rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = FILE_CHANNELS;
  info.format = code;
  return info;
}

// Where libsndfile stands in a file that it writes, and how long the file is.
struct Place {
  sf_count_t position = 0;
  sf_count_t length = 0;

  // The offset that a seek from `whence` by `offset` goes to.
  [[nodiscard]] sf_count_t after_seek(sf_count_t offset, int whence) const {
    return (whence == SEEK_CUR ? position : whence == SEEK_END ? length : 0) + offset;
  }
  void advance(sf_count_t count) {
    position += count;
    length = std::max(length, position);
  }
};

// The calls of libsndfile's virtual I/O on `Target`, which has a Place,
// `place`, and does the seeks, reads and writes.
template <typename Target>
[[nodiscard]] SF_VIRTUAL_IO virtual_io() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* data) { return static_cast<Target*>(data)->place.length; };
  io.seek = [](sf_count_t offset, int whence, void* data) { return static_cast<Target*>(data)->seek(offset, whence); };
  io.read = [](void* into, sf_count_t count, void* data) { return static_cast<Target*>(data)->read(into, count); };
  io.write = [](const void* from, sf_count_t count, void* data) {
    return static_cast<Target*>(data)->write(from, count);
  };
  io.tell = [](void* data) { return static_cast<Target*>(data)->place.position; };
  return io;
}

}  // namespace hanoi
