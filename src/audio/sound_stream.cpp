#include "audio/sound_stream.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "audio/internal/sound_library.hpp"
#include "audio/internal/stream_target.hpp"
#include "audio/internal/virtual_file.hpp"

namespace hanoi {

// The stream as libsndfile's virtual I/O sees it: a file that it may seek in,
// of which each byte is sent once, in order. Until the header is settled,
// what libsndfile writes is held back; once it is sent, libsndfile may write
// the header again, as it does when it closes a file, but only as it was
// sent, or, for a header left open, to no effect.
struct SoundStream::Sink {
  int descriptor;
  StreamForm form;
  bool holding = true;
  // Nothing more is sent: after a stop request, or for a stream given up.
  bool cut = false;
  std::vector<unsigned char> head{};  // what was held back, kept once it is sent
  Place place{};  // its length the furthest that a write or a seek has gone
  sf_count_t sent = 0;
  std::optional<std::string> failure{};

  sf_count_t seek(sf_count_t offset, int whence) {
    place.position = place.after_seek(offset, whence);
    place.length = std::max(place.length, place.position);
    return place.position;
  }
  static sf_count_t read(void* /*into*/, sf_count_t /*count*/) { return 0; }
  sf_count_t write(const void* from, sf_count_t count);
};

namespace {

using Loaded = SoundLibrary::Loaded;
using Sink = SoundStream::Sink;

bool send(Sink& sink, const unsigned char* bytes, std::size_t count) {
  if (sink.cut) {
    return true;
  }
  int error = 0;
  switch (write_to_stream(sink.descriptor, bytes, count, error)) {
    case Written::Out: return true;
    case Written::Stopped: sink.cut = true; return true;
    case Written::Failed: break;
  }
  sink.failure = std::strerror(error);
  return false;
}

void hold(Sink& sink, const unsigned char* bytes, std::size_t count) {
  const auto end = static_cast<std::size_t>(sink.place.position) + count;
  sink.head.resize(std::max(sink.head.size(), end));
  std::copy_n(bytes, count, sink.head.begin() + sink.place.position);
}

// A write over what was sent already: the same bytes again, or a header left
// open, which keeps what it sent.
bool rewrite(Sink& sink, const unsigned char* bytes, std::size_t count) {
  const auto from = static_cast<std::size_t>(sink.place.position);
  if (sink.form == StreamForm::OpenHeader ||
      (from + count <= sink.head.size() && std::equal(bytes, bytes + count, sink.head.begin() + sink.place.position))) {
    return true;
  }
  sink.failure = "libsndfile changed what was streamed already";
  return false;
}

// Has libsndfile write the header of a stream of `frames` frames as that of a
// complete file, with the commands given so far: it counts the frames that a
// file holds from the furthest one written or truncated to, and so is told
// the run's frames by a truncation to that length (whose truncation of the
// file itself does nothing for a virtual one), then goes back to the first
// frame. What was held back past the header as it then stands was an earlier,
// longer one's.
bool settle_exact_header(const Loaded& sndfile, SNDFILE* file, Sink& sink, sf_count_t frames) {
  sndfile.sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  sf_count_t truncated = frames;
  static_cast<void>(sndfile.sf_command(file, SFC_FILE_TRUNCATE, &truncated, sizeof truncated));
  if (sndfile.sf_seek(file, 0, SEEK_SET) != 0) {
    return false;
  }
  sndfile.sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  if (static_cast<std::size_t>(sink.place.position) > sink.head.size()) {
    return false;
  }
  sink.head.resize(static_cast<std::size_t>(sink.place.position));
  return true;
}

// Sends what was held back: from here on, each byte goes as it is written.
bool release(Sink& sink) {
  sink.holding = false;
  if (!send(sink, sink.head.data(), sink.head.size())) {
    return false;
  }
  sink.sent = static_cast<sf_count_t>(sink.head.size());
  return true;
}

}  // namespace

// Holds back, sends, or takes again as it was sent, each byte that libsndfile
// writes.
sf_count_t SoundStream::Sink::write(const void* from, sf_count_t count) {
  const auto* bytes = static_cast<const unsigned char*>(from);
  const auto size = static_cast<std::size_t>(count);
  if (holding) {
    hold(*this, bytes, size);
  } else if (place.position < sent) {
    if (!rewrite(*this, bytes, size)) {
      return 0;
    }
  } else if (place.position > sent) {
    failure = "libsndfile left a gap, which a stream cannot hold";
    return 0;
  } else if (!send(*this, bytes, size)) {
    return 0;
  } else {
    sent += count;
  }
  place.advance(count);
  return count;
}

std::optional<StreamForm> stream_form(const SoundFormat& format) {
  switch (format.code & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_OGG: return StreamForm::AsWritten;
    case SF_FORMAT_FLAC: return StreamForm::OpenHeader;
    case SF_FORMAT_WAV:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
      // Only samples of a fixed size let the header count them up front.
      return format.sample_bytes ? std::optional(StreamForm::ExactHeader) : std::nullopt;
    default: return std::nullopt;
  }
}

std::expected<SoundStream, AudioError> SoundLibrary::stream(const std::string& path, SoundFormat format,
                                                            std::uint64_t frames) const {
  const auto form = stream_form(format);
  if (!form) {
    return std::unexpected(file_failure("libsndfile cannot write this format into a stream"));
  }
  const auto descriptor = open_stream_target(path);
  if (!descriptor) {
    return std::unexpected(file_failure(std::strerror(descriptor.error())));
  }
  auto sink = std::make_unique<Sink>(Sink{.descriptor = *descriptor, .form = *form});
  SF_INFO info = stereo_file(format.code, format.rate);
  SF_VIRTUAL_IO io = virtual_io<Sink>();
  SNDFILE* handle = loaded_->sf_open_virtual(&io, SFM_WRITE, &info, sink.get());
  if (handle == nullptr) {
    static_cast<void>(close_stream_target(*descriptor));
    return std::unexpected(file_failure(loaded_->sf_strerror(nullptr)));
  }
  // Floats beyond full scale are clipped rather than wrapped round; and no
  // peak is noted in the header, which only the end of the run knows.
  loaded_->sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  loaded_->sf_command(handle, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  SoundStream stream(loaded_, std::move(sink), handle);
  const auto counted = static_cast<sf_count_t>(std::min(frames, static_cast<std::uint64_t>(INT64_MAX)));
  const bool settled =
      *form != StreamForm::ExactHeader || settle_exact_header(*loaded_, handle, *stream.sink_, counted);
  if (!settled) {
    stream.sink_->failure = "libsndfile cannot write its header first";
  }
  if (!settled || !release(*stream.sink_)) {
    return std::unexpected(stream.failure());
  }
  return stream;
}

SoundStream::SoundStream(std::shared_ptr<const SoundLibrary::Loaded> library, std::unique_ptr<Sink> sink,
                         void* handle)
    : library_(std::move(library)), sink_(std::move(sink)), handle_(handle) {}

SoundStream::SoundStream(SoundStream&& other) noexcept
    : library_(std::move(other.library_)),
      sink_(std::move(other.sink_)),
      handle_(std::exchange(other.handle_, nullptr)) {}

SoundStream::~SoundStream() {
  if (!sink_) {
    return;
  }
  if (handle_ != nullptr) {
    sink_->cut = true;
    library_->sf_close(static_cast<SNDFILE*>(handle_));
  }
  if (sink_->descriptor >= 0) {
    static_cast<void>(close_stream_target(sink_->descriptor));
  }
}

AudioError SoundStream::failure() const {
  return file_failure(sink_->failure.value_or(library_->sf_strerror(static_cast<SNDFILE*>(handle_))));
}

template <typename Sample, typename Write>
std::expected<void, AudioError> SoundStream::write_frames(Write write_into_file, const Sample* frames,
                                                          std::size_t count) {
  const auto wanted = static_cast<sf_count_t>(count);
  if (write_into_file(static_cast<SNDFILE*>(handle_), frames, wanted) != wanted) {
    return std::unexpected(failure());
  }
  return {};
}

std::expected<void, AudioError> SoundStream::write(const std::int16_t* frames, std::size_t count) {
  return write_frames(library_->sf_writef_short, frames, count);
}

std::expected<void, AudioError> SoundStream::write(const float* frames, std::size_t count) {
  return write_frames(library_->sf_writef_float, frames, count);
}

std::expected<void, AudioError> SoundStream::finish() {
  const int closed = library_->sf_close(static_cast<SNDFILE*>(std::exchange(handle_, nullptr)));
  const int released = close_stream_target(std::exchange(sink_->descriptor, -1));
  if (const auto& failed = sink_->failure) {
    return std::unexpected(file_failure(*failed));
  }
  if (closed != 0) {
    return std::unexpected(file_failure(library_->sf_error_number(closed)));
  }
  if (released != 0) {
    return std::unexpected(file_failure(std::strerror(released)));
  }
  return {};
}

}  // namespace hanoi
