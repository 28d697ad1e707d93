#include "audio/sound_file.hpp"

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "audio/internal/sound_library.hpp"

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

// What libsndfile is told of a stereo file of format `code` at `rate`.
SF_INFO stereo_file(int code, std::int32_t rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = FILE_CHANNELS;
  info.format = code;
  return info;
}

bool is_writable(const Loaded& sndfile, int code, std::int32_t rate) {
  SF_INFO info = stereo_file(code, rate);
  return sndfile.sf_format_check(&info) == SF_TRUE;
}

// A file that takes whatever is written to it and keeps nothing, to try a
// format on before a real file is made.
struct Nowhere {
  sf_count_t position = 0;
  sf_count_t length = 0;
};

SF_VIRTUAL_IO nowhere_io() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* data) { return static_cast<Nowhere*>(data)->length; };
  io.seek = [](sf_count_t offset, int whence, void* data) {
    auto* nowhere = static_cast<Nowhere*>(data);
    const sf_count_t base = whence == SEEK_CUR ? nowhere->position : whence == SEEK_END ? nowhere->length : 0;
    nowhere->position = base + offset;
    return nowhere->position;
  };
  io.read = [](void* /*into*/, sf_count_t /*count*/, void* /*data*/) -> sf_count_t { return 0; };
  io.write = [](const void* /*from*/, sf_count_t count, void* data) {
    auto* nowhere = static_cast<Nowhere*>(data);
    nowhere->position += count;
    nowhere->length = std::max(nowhere->length, nowhere->position);
    return count;
  };
  io.tell = [](void* data) { return static_cast<Nowhere*>(data)->position; };
  return io;
}

// Whether libsndfile opens a stereo file of format `code` at `rate` for
// writing: some formats take only some rates, which only the opening tells.
bool opens_at(const Loaded& sndfile, int code, std::int32_t rate) {
  SF_INFO info = stereo_file(code, rate);
  Nowhere nowhere;
  SF_VIRTUAL_IO io = nowhere_io();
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

template <typename Sample>
std::expected<void, AudioError> write_frames(const Loaded& sndfile, SNDFILE* file,
                                             sf_count_t (*write)(SNDFILE*, const Sample*, sf_count_t),
                                             const Sample* frames, std::size_t count) {
  const auto wanted = static_cast<sf_count_t>(count);
  if (write(file, frames, wanted) != wanted) {
    return std::unexpected(file_failure(sndfile.sf_strerror(file)));
  }
  return {};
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

// The temporary name of a file that becomes `path`: hidden, in the same
// folder, so that the rename into place stays on one file system.
std::string temporary_name_for(const std::string& path) {
  const std::filesystem::path final_path(path);
  const std::filesystem::path name = "." + final_path.filename().string() + ".XXXXXX";
  return (final_path.parent_path() / name).string();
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
  const std::string wanted = lower_case(extension.substr(1));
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
  SF_INFO info = stereo_file(format.code, format.rate);
  std::string temporary = temporary_name_for(path);
  auto handle = open_temporary(*loaded_, temporary, info);
  if (!handle) {
    return std::unexpected(std::move(handle.error()));
  }
  // Floats beyond full scale are clipped rather than wrapped round.
  loaded_->sf_command(*handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return SoundFile(loaded_, *handle, std::move(temporary), path, format);
}

SoundFile::SoundFile(std::shared_ptr<const SoundLibrary::Loaded> library, void* handle, std::string temporary_path,
                     std::string path, SoundFormat format)
    : library_(std::move(library)),
      handle_(handle),
      temporary_path_(std::move(temporary_path)),
      path_(std::move(path)),
      format_(format) {}

SoundFile::SoundFile(SoundFile&& other) noexcept
    : library_(std::move(other.library_)),
      handle_(std::exchange(other.handle_, nullptr)),
      temporary_path_(std::move(other.temporary_path_)),
      path_(std::move(other.path_)),
      format_(other.format_),
      finished_(std::exchange(other.finished_, true)) {}

SoundFile::~SoundFile() {
  if (handle_ != nullptr) {
    library_->sf_close(static_cast<SNDFILE*>(handle_));
  }
  if (!finished_) {
    std::error_code ignored;
    std::filesystem::remove(temporary_path_, ignored);
  }
}

std::expected<void, AudioError> SoundFile::write(const std::int16_t* frames, std::size_t count) {
  return write_frames(*library_, static_cast<SNDFILE*>(handle_), library_->sf_writef_short, frames, count);
}

std::expected<void, AudioError> SoundFile::write(const float* frames, std::size_t count) {
  return write_frames(*library_, static_cast<SNDFILE*>(handle_), library_->sf_writef_float, frames, count);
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
  auto* file = static_cast<SNDFILE*>(handle_);
  const auto wanted = static_cast<sf_count_t>(bytes.size());
  if (library_->sf_write_raw(file, bytes.data(), wanted) != wanted) {
    return std::unexpected(file_failure(library_->sf_strerror(file)));
  }
  return {};
}

namespace {

// Where an encoder puts what libsndfile writes: at the end of its bytes.
SF_VIRTUAL_IO bytes_io() {
  SF_VIRTUAL_IO io = nowhere_io();
  io.write = [](const void* from, sf_count_t count, void* data) {
    auto* bytes = static_cast<std::vector<std::byte>*>(data);
    const auto* first = static_cast<const std::byte*>(from);
    bytes->insert(bytes->end(), first, first + count);
    return count;
  };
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
  return write_frames(*library_, static_cast<SNDFILE*>(handle_), library_->sf_writef_float, frames, count);
}

std::expected<void, AudioError> SoundFile::finish() {
  const int closed = library_->sf_close(static_cast<SNDFILE*>(std::exchange(handle_, nullptr)));
  if (closed != 0) {
    return std::unexpected(file_failure(library_->sf_error_number(closed)));
  }
  if (const std::error_code renamed = put_in_place(temporary_path_, path_)) {
    return std::unexpected(file_failure(renamed.message()));
  }
  finished_ = true;
  return {};
}

}  // namespace hanoi
