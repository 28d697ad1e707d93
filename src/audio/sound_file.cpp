#include "audio/sound_file.hpp"

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "audio/internal/free_space.hpp"
#include "audio/internal/sound_library.hpp"
#include "audio/internal/virtual_file.hpp"

namespace hanoi {

AudioError file_failure(std::string reason) {
  return AudioError{AudioErrorKind::FileFailure, SystemError{std::move(reason)}};
}

namespace {

using Loaded = SoundLibrary::Loaded;

std::string lower_case(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return text;
}

bool is_writable(const Loaded& sndfile, int code, std::int32_t rate) {
  SF_INFO info = stereo_file(code, rate);
  return sndfile.sf_format_check(&info) == SF_TRUE;
}

// A file that takes whatever is written to it and keeps nothing, to try a
// format on before a real file is made.
struct Nowhere {
  Place place;

  sf_count_t seek(sf_count_t offset, int whence) {
    place.position = place.after_seek(offset, whence);
    return place.position;
  }
  static sf_count_t read(void* /*into*/, sf_count_t /*count*/) { return 0; }
  sf_count_t write(const void* /*from*/, sf_count_t count) {
    place.advance(count);
    return count;
  }
};

// Whether libsndfile opens a stereo file of format `code` at `rate` for
// writing: some formats take only some rates, which only the opening tells.
bool opens_at(const Loaded& sndfile, int code, std::int32_t rate) {
  SF_INFO info = stereo_file(code, rate);
  Nowhere nowhere;
  SF_VIRTUAL_IO io = virtual_io<Nowhere>();
  SNDFILE* file = sndfile.sf_open_virtual(&io, SFM_WRITE, &info, &nowhere);
  if (file == nullptr) {
    return false;
  }
  sndfile.sf_close(file);
  return true;
}

// The rate that libsndfile writes a stereo file of format `code` at: the usual
// one where the format takes it, the other where only that one serves (Opus
// takes 48,000 frames a second and a few lower rates); none where it can
// write neither.
std::optional<std::int32_t> rate_for(const Loaded& sndfile, int code) {
  for (const std::int32_t rate : {FILE_RATE, OTHER_FILE_RATE}) {
    if (opens_at(sndfile, code, rate)) {
      return rate;
    }
  }
  return std::nullopt;
}

// libsndfile's common formats, each with its extension, that it can write a
// stereo file in: its list of "simple" formats, which names the usual
// encoding of each container first.
std::vector<SF_FORMAT_INFO> simple_formats(const Loaded& sndfile) {
  int count = 0;
  sndfile.sf_command(nullptr, SFC_GET_SIMPLE_FORMAT_COUNT, &count, sizeof count);
  std::vector<SF_FORMAT_INFO> formats;
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO format{};
    format.format = i;
    if (sndfile.sf_command(nullptr, SFC_GET_SIMPLE_FORMAT, &format, sizeof format) == 0 &&
        format.extension != nullptr && is_writable(sndfile, format.format, FILE_RATE)) {
      formats.push_back(format);
    }
  }
  return formats;
}

// The most bytes of samples that a WAV file holds: a RIFF header counts 32
// bits of bytes, of which the header's chunks take a few hundred.
constexpr std::uint64_t MOST_WAV_SAMPLE_BYTES = 0xFFFF'FFFFU - 0x1000U;

// A WAV file too long for a RIFF header's 32-bit sizes as RF64, the form of
// WAV that counts in 64 bits.
int within_size_limit(int code, std::uint64_t frames) {
  constexpr std::uint64_t FRAME_BYTES = static_cast<std::uint64_t>(FILE_CHANNELS) * sizeof(std::int16_t);
  if ((code & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || frames <= MOST_WAV_SAMPLE_BYTES / FRAME_BYTES) {
    return code;
  }
  return (code & ~SF_FORMAT_TYPEMASK) | SF_FORMAT_RF64;
}

// The bytes of one sample of an encoding that keeps as many for each; none for
// one that compresses, FLAC's 16-bit samples among them.
std::optional<std::uint64_t> bytes_of_sample(int code) {
  if ((code & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
    return std::nullopt;
  }
  switch (code & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return std::nullopt;
  }
}

// The bytes that `frames` frames of samples take in a file of format `code`.
std::optional<std::uint64_t> sample_bytes(int code, std::uint64_t frames) {
  const auto bytes = bytes_of_sample(code);
  if (!bytes) {
    return std::nullopt;
  }
  const std::uint64_t frame_bytes = *bytes * static_cast<std::uint64_t>(FILE_CHANNELS);
  return frames > UINT64_MAX / frame_bytes ? UINT64_MAX : frames * frame_bytes;
}

SampleType samples_for(int code) {
  return (code & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? SampleType::Int16 : SampleType::Float;
}

std::expected<std::shared_ptr<const Loaded>, AudioError> load_library() {
  auto library = DynamicLibrary::open(SOUND_LIBRARY_NAME);
  if (!library) {
    return std::unexpected(std::move(library.error()));
  }
  auto loaded = std::make_shared<Loaded>(std::move(*library));
  std::optional<AudioError> missing;
  // NOLINTNEXTLINE(cppcoreguidelines-macro-usage): it expands the table, which only a macro can walk
#define HANOI_SNDFILE_LOOK_UP(name) look_up(loaded->library, #name, loaded->name, missing);
  HANOI_SNDFILE_API(HANOI_SNDFILE_LOOK_UP)
#undef HANOI_SNDFILE_LOOK_UP
  if (missing) {
    return std::unexpected(std::move(*missing));
  }
  return loaded;
}

}  // namespace

// Every write is taken to its end, or to the first failure, which is kept:
// nothing is written after it, so that the file has no hole where an encoder
// carries on without looking at what its writes return.
struct SoundFile::Writer {
  TemporaryFile file;
  // The bytes that its file system had free for it when it was made.
  std::optional<std::uint64_t> free_bytes;
  Place place;
  int error = 0;  // errno of the first write or seek that did not get in
  // The bytes that the file would have held with that write.
  sf_count_t needed_bytes = 0;

  // A seek that fails fails the file too: what came after it would be
  // written in the wrong place.
  sf_count_t seek(sf_count_t offset, int whence) {
    const sf_count_t target = place.after_seek(offset, whence);
    if (target < 0 || seek_descriptor(file.descriptor, target) < 0) {
      keep_failure(target < 0 ? EINVAL : errno, place.position);
      return -1;
    }
    place.position = target;
    return target;
  }

  sf_count_t read(void* into, sf_count_t count) {
    const std::int64_t got = read_descriptor(file.descriptor, into, static_cast<std::size_t>(count));
    if (got <= 0) {
      return 0;
    }
    place.position += got;
    return got;
  }

  sf_count_t write(const void* from, sf_count_t count) {
    if (error != 0) {
      return 0;
    }
    const auto* bytes = static_cast<const char*>(from);
    sf_count_t done = 0;
    while (done < count) {
      const std::int64_t written =
          write_descriptor(file.descriptor, bytes + done, static_cast<std::size_t>(count - done));
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        // A write that takes nothing of what it is given has no room.
        keep_failure(written < 0 ? errno : ENOSPC, place.position + (count - done));
        break;
      }
      place.advance(written);
      done += written;
    }
    return done;
  }

  void keep_failure(int reason, sf_count_t needed) {
    if (error == 0) {
      error = reason;
      needed_bytes = needed;
    }
  }
};

std::string temporary_name_for(const std::string& path) {
  return (std::filesystem::path(path).parent_path() / ".hanoi-XXXXXX").string();
}

std::expected<SoundLibrary, AudioError> SoundLibrary::load() {
  auto loaded = load_library();
  if (!loaded) {
    return std::unexpected(std::move(loaded.error()));
  }
  return SoundLibrary(std::move(*loaded));
}

std::optional<SoundFormat> SoundLibrary::format_for(const std::string& path, std::uint64_t milliseconds) const {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.size() < 2) {
    return std::nullopt;
  }
  return format_named(extension.substr(1), milliseconds);
}

std::optional<SoundFormat> SoundLibrary::format_named(const std::string& name, std::uint64_t milliseconds) const {
  const std::string wanted = lower_case(name);
  for (const SF_FORMAT_INFO& format : simple_formats(*loaded_)) {
    if (wanted != format.extension) {
      continue;
    }
    const auto rate = rate_for(*loaded_, format.format);
    if (!rate) {
      return std::nullopt;
    }
    const std::uint64_t frames = frame_at(milliseconds, *rate);
    return SoundFormat{within_size_limit(format.format, frames), samples_for(format.format), *rate,
                       sample_bytes(format.format, frames)};
  }
  return std::nullopt;
}

std::vector<std::string> SoundLibrary::writable_extensions() const {
  std::vector<std::string> extensions;
  for (const SF_FORMAT_INFO& format : simple_formats(*loaded_)) {
    if (std::ranges::find(extensions, format.extension) == extensions.end()) {
      extensions.emplace_back(format.extension);
    }
  }
  return extensions;
}

std::expected<SoundFile, AudioError> SoundLibrary::create(const std::string& path, SoundFormat format) const {
  auto made = create_temporary(path);
  if (!made) {
    return std::unexpected(file_failure(made.error().message()));
  }
  // The file is the SoundFile's from here on, to remove on every way out.
  auto writer = std::make_unique<SoundFile::Writer>();
  writer->file = std::move(*made);
  writer->free_bytes = free_space_for(path);
  SoundFile file(loaded_, std::move(writer), path, format);
  SF_INFO info = stereo_file(format.code, format.rate);
  SF_VIRTUAL_IO io = virtual_io<SoundFile::Writer>();
  file.handle_ = loaded_->sf_open_virtual(&io, SFM_WRITE, &info, file.writer_.get());
  if (file.handle_ == nullptr) {
    return std::unexpected(file.writer_->error != 0 ? file.write_failure()
                                                    : file_failure(loaded_->sf_strerror(nullptr)));
  }
  // Floats beyond full scale are clipped rather than wrapped round.
  loaded_->sf_command(static_cast<SNDFILE*>(file.handle_), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return file;
}

SoundFile::SoundFile(std::shared_ptr<const SoundLibrary::Loaded> library, std::unique_ptr<Writer> writer,
                     std::string path, SoundFormat format)
    : library_(std::move(library)), writer_(std::move(writer)), path_(std::move(path)), format_(format) {}

SoundFile::SoundFile(SoundFile&& other) noexcept
    : library_(std::move(other.library_)),
      writer_(std::move(other.writer_)),
      handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      format_(other.format_),
      finished_(other.finished_) {}

SoundFile::~SoundFile() {
  if (handle_ != nullptr) {
    library_->sf_close(static_cast<SNDFILE*>(handle_));
  }
  if (writer_ == nullptr) {
    return;
  }
  if (writer_->file.descriptor >= 0) {
    static_cast<void>(close_descriptor(writer_->file.descriptor));
  }
  if (!finished_ && !writer_->file.name.empty()) {
    std::error_code ignored;
    std::filesystem::remove(writer_->file.name, ignored);
  }
}

AudioError SoundFile::write_failure() const {
  std::string description = std::generic_category().message(writer_->error);
  if (writer_->error == ENOSPC) {
    return AudioError{AudioErrorKind::FileFailure,
                      FullDisk{std::move(description), static_cast<std::uint64_t>(writer_->needed_bytes),
                               writer_->free_bytes}};
  }
  return file_failure(std::move(description));
}

std::expected<void, AudioError> SoundFile::write(const std::int16_t* frames, std::size_t count) {
  return checked(library_->sf_writef_short(static_cast<SNDFILE*>(handle_), frames, static_cast<sf_count_t>(count)),
                 count);
}

std::expected<void, AudioError> SoundFile::write(const float* frames, std::size_t count) {
  return checked(library_->sf_writef_float(static_cast<SNDFILE*>(handle_), frames, static_cast<sf_count_t>(count)),
                 count);
}

std::expected<void, AudioError> SoundFile::checked(std::int64_t written, std::size_t count) const {
  if (writer_->error != 0) {
    return std::unexpected(write_failure());
  }
  if (written != static_cast<std::int64_t>(count)) {
    return std::unexpected(file_failure(library_->sf_strerror(static_cast<SNDFILE*>(handle_))));
  }
  return {};
}

std::optional<SampleEncoder> SoundFile::encoder() const {
  if (!bytes_of_sample(format_.code)) {
    return std::nullopt;
  }
  // Raw samples of the same encoding, in the byte order of the file's.
  const bool swapped =
      library_->sf_command(static_cast<SNDFILE*>(handle_), SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
  const bool little = (std::endian::native == std::endian::little) != swapped;
  const int raw = SF_FORMAT_RAW | (format_.code & SF_FORMAT_SUBMASK) | (little ? SF_ENDIAN_LITTLE : SF_ENDIAN_BIG);
  return SampleEncoder(library_, raw, format_.rate);
}

std::expected<void, AudioError> SoundFile::write_encoded(std::span<const std::byte> bytes) {
  return checked(library_->sf_write_raw(static_cast<SNDFILE*>(handle_), bytes.data(),
                                        static_cast<sf_count_t>(bytes.size())),
                 bytes.size());
}

namespace {

// Where an encoder puts what libsndfile writes: at the end of its bytes, for
// a headerless encoding that is only ever written on from where it stands.
SF_VIRTUAL_IO bytes_io() {
  SF_VIRTUAL_IO io{};
  io.write = [](const void* from, sf_count_t count, void* data) {
    auto* bytes = static_cast<std::vector<std::byte>*>(data);
    const auto* first = static_cast<const std::byte*>(from);
    bytes->insert(bytes->end(), first, first + count);
    return count;
  };
  io.read = [](void* /*into*/, sf_count_t /*count*/, void* /*data*/) -> sf_count_t { return 0; };
  io.get_filelen = [](void* data) { return static_cast<sf_count_t>(static_cast<std::vector<std::byte>*>(data)->size()); };
  io.seek = [](sf_count_t offset, int /*whence*/, void* /*data*/) { return offset; };
  io.tell = [](void* data) { return static_cast<sf_count_t>(static_cast<std::vector<std::byte>*>(data)->size()); };
  return io;
}

}  // namespace

std::size_t SampleEncoder::frame_bytes() const {
  return static_cast<std::size_t>(FILE_CHANNELS) * bytes_of_sample(code_).value_or(0);
}

std::expected<SampleEncoder::Encoding, AudioError> SampleEncoder::begin(std::vector<std::byte>& into,
                                                                       std::size_t frames) const {
  into.clear();
  into.reserve(frames * frame_bytes());
  SF_INFO info = stereo_file(code_, rate_);
  SF_VIRTUAL_IO io = bytes_io();
  SNDFILE* raw = library_->sf_open_virtual(&io, SFM_WRITE, &info, &into);
  if (raw == nullptr) {
    return std::unexpected(file_failure(library_->sf_strerror(nullptr)));
  }
  // Clipped as the file clips them.
  library_->sf_command(raw, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return Encoding(library_, raw);
}

SampleEncoder::Encoding::Encoding(Encoding&& other) noexcept
    : library_(std::move(other.library_)), handle_(std::exchange(other.handle_, nullptr)) {}

SampleEncoder::Encoding::~Encoding() {
  if (handle_ != nullptr) {
    library_->sf_close(static_cast<SNDFILE*>(handle_));
  }
}

std::expected<void, AudioError> SampleEncoder::Encoding::write(const float* frames, std::size_t count) {
  auto* file = static_cast<SNDFILE*>(handle_);
  const auto wanted = static_cast<sf_count_t>(count);
  if (library_->sf_writef_float(file, frames, wanted) != wanted) {
    return std::unexpected(file_failure(library_->sf_strerror(file)));
  }
  return {};
}

std::expected<void, AudioError> SoundFile::finish() {
  // The encoder's last writes and the header, then the descriptor's own.
  const int closed = library_->sf_close(static_cast<SNDFILE*>(std::exchange(handle_, nullptr)));
  if (writer_->error != 0) {
    return std::unexpected(write_failure());
  }
  if (closed != 0) {
    return std::unexpected(file_failure(library_->sf_error_number(closed)));
  }
  TemporaryFile& file = writer_->file;
  if (const std::error_code named = name_temporary(file, path_)) {
    return std::unexpected(file_failure(named.message()));
  }
  if (const std::error_code closed_file = close_descriptor(std::exchange(file.descriptor, -1))) {
    return std::unexpected(file_failure(closed_file.message()));
  }
  if (const std::error_code renamed = put_in_place(file.name, path_)) {
    return std::unexpected(file_failure(renamed.message()));
  }
  finished_ = true;
  return {};
}

}  // namespace hanoi
