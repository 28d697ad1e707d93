/*
 * Turns the FAKE_OPENAL_ environment variables into one Settings value. read_settings goes through
 * them one by one; the helpers above it cut a value into pieces with split, read the numbers with
 * whole_number and check their ranges. An unset variable gives its default or an empty optional,
 * while a malformed one goes to reject, which ends the process. So a Settings that is returned
 * holds only values that passed these checks.
 */
#include "settings.hpp"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fake_openal {

namespace {

// Being [[noreturn]], it lets callers dereference their optionals right after the check that leads
// here. The length is passed to printf because a string_view need not end in a NUL.
[[noreturn]] void reject(const char* variable, std::string_view value) {
  std::fprintf(stderr, "fake OpenAL: cannot read %s=%.*s\n", variable, static_cast<int>(value.size()),
               value.data());
  std::abort();
}

// Keeps unset (nullopt) apart from set but empty (an empty string), which the callers treat
// differently.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

// Empty pieces are dropped: "a,,b," gives a and b, and an empty text gives no pieces at all.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    const auto end = text.find(separator);
    if (end != 0) {
      pieces.emplace_back(text.substr(0, end));
    }
    // Without this break the loop would never end: npos + 1 wraps to 0, so remove_prefix would
    // take nothing away.
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return pieces;
}

// The fallback stands in only for an unset variable. One that is set but empty gives an empty
// list, which is how a test offers no extensions.
std::vector<std::string> list(const char* name, std::string_view fallback = {}) {
  return split(variable(name).value_or(std::string(fallback)), ',');
}

// A whole number in C notation (decimal, 0x hexadecimal), or nothing.
std::optional<long> whole_number(const std::string& text) {
  // strtol would read an empty text as 0 with `end` on the closing NUL, so the check below would
  // let it through.
  if (text.empty()) {
    return std::nullopt;
  }
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 0);
  // Text left over after the number refuses the whole: "12ms" stops at the m.
  if (*end != '\0') {
    return std::nullopt;
  }
  return value;
}

int hex_digit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Lets a variable carry NULs, which the environment cannot hold. \x41 becomes 4 * 16 + 1 = 65, the
// letter A; any other escape, or a lone backslash at the end, is rejected.
std::string unescape(const char* name, std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
    } else if (i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == '\\')) {
      bytes += text[i + 1] == '0' ? '\0' : '\\';
      ++i;
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
               hex_digit(text[i + 3]) >= 0) {
      bytes += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
      i += 3;
    } else {
      reject(name, text);
    }
  }
  return bytes;
}

std::optional<std::string> device_list() {
  const auto text = variable("FAKE_OPENAL_DEVICES");
  if (!text) {
    // The length is given because the text holds NULs: 11 characters and the two that close the
    // list. Without it the string would end at the first NUL.
    return std::string("Fake Device\0\0", 13);
  }
  // Compared before unescaping, so only the bare word means a null list; null\0\0 still lists a
  // device of that name.
  if (*text == "null") {
    return std::nullopt;
  }
  return unescape("FAKE_OPENAL_DEVICES", *text);
}

std::vector<Fault> faults(const char* name) {
  std::vector<Fault> read;
  for (const std::string& entry : list(name)) {
    const auto fields = split(entry, ':');
    // A wrong number of fields leaves both values empty and so meets the same rejection as a bad
    // number. "alGenBuffers:2:0xA005" gives call 2 and code 40965.
    const auto call = fields.size() == 3 ? whole_number(fields[1]) : std::nullopt;
    const auto code = fields.size() == 3 ? whole_number(fields[2]) : std::nullopt;
    if (!call || !code || *call < 1) {
      reject(name, entry);
    }
    read.push_back({fields[0], static_cast<unsigned>(*call), static_cast<int>(*code)});
  }
  return read;
}

// The entries NAME:NUMBER of the list in the variable `name`, each with its
// number, which `accepts` must take.
template <typename Accepts>
std::vector<std::pair<std::string, long>> numbered_entries(const char* name, Accepts accepts) {
  std::vector<std::pair<std::string, long>> read;
  for (const std::string& entry : list(name)) {
    const auto fields = split(entry, ':');
    const auto number = fields.size() == 2 ? whole_number(fields[1]) : std::nullopt;
    // The number is tested first, so `accepts` is never handed a missing one.
    if (!number || !accepts(fields[0], *number)) {
      reject(name, entry);
    }
    read.emplace_back(fields[0], *number);
  }
  return read;
}

std::vector<Delay> delays() {
  std::vector<Delay> read;
  // Negative times are refused before the cast to unsigned, which would turn -1 into a huge delay.
  for (const auto& [function, milliseconds] :
       numbered_entries("FAKE_OPENAL_SLOW", [](const std::string&, long number) { return number >= 0; })) {
    read.push_back({function, static_cast<unsigned>(milliseconds)});
  }
  return read;
}

std::vector<ClockJump> clock_jumps() {
  std::vector<ClockJump> read;
  // Here the name before the colon is itself a number. Text that is not one counts as 0 and fails,
  // so the dereference in the loop below always has a value. The milliseconds may be negative:
  // "3:-50" sets the device back.
  const auto is_reading = [](const std::string& reading, long) { return whole_number(reading).value_or(0) >= 1; };
  for (const auto& [reading, milliseconds] : numbered_entries("FAKE_OPENAL_CLOCK_JUMP", is_reading)) {
    read.push_back({static_cast<unsigned>(*whole_number(reading)), milliseconds});
  }
  return read;
}

std::optional<ClockStart> clock_start() {
  const auto text = variable("FAKE_OPENAL_CLOCK_START");
  if (!text) {
    return std::nullopt;
  }
  const auto fields = split(*text, ':');
  const auto mixes = fields.size() == 2 ? whole_number(fields[0]) : std::nullopt;
  const auto still = fields.size() == 2 ? whole_number(fields[1]) : std::nullopt;
  if (!mixes || !still || *mixes < 1 || *still < 0) {
    reject("FAKE_OPENAL_CLOCK_START", *text);
  }
  return ClockStart{*mixes, *still};
}

std::optional<ClockStop> clock_stop() {
  const auto text = variable("FAKE_OPENAL_CLOCK_STOP");
  if (!text) {
    return std::nullopt;
  }
  const auto fields = split(*text, ':');
  const auto at = !fields.empty() && fields.size() <= 2 ? whole_number(fields[0]) : std::nullopt;
  // Without a second field the stop lasts for good, written as LONG_MAX. Three or more fields get
  // that value too, but `at` is then empty and the entry is rejected.
  const auto held = fields.size() == 2 ? whole_number(fields[1]) : std::optional<long>(LONG_MAX);
  if (!at || !held || *at < 0 || *held < 0) {
    reject("FAKE_OPENAL_CLOCK_STOP", *text);
  }
  return ClockStop{*at, *held};
}

// A whole number of at least `least` from the variable `name`, if it is set.
std::optional<long> setting_at_least(const char* name, long least) {
  const auto text = variable(name);
  if (!text) {
    return std::nullopt;
  }
  const auto value = whole_number(*text);
  if (!value || *value < least) {
    reject(name, *text);
  }
  return value;
}

void read_version(Settings& settings) {
  const auto text = variable("FAKE_OPENAL_VERSION");
  if (!text) {
    return;
  }
  const auto parts = split(*text, '.');
  const auto major = parts.size() == 2 ? whole_number(parts[0]) : std::nullopt;
  const auto minor = parts.size() == 2 ? whole_number(parts[1]) : std::nullopt;
  if (!major || !minor) {
    reject("FAKE_OPENAL_VERSION", *text);
  }
  settings.major_version = static_cast<int>(*major);
  settings.minor_version = static_cast<int>(*minor);
}

}  // namespace

Settings read_settings() {
  Settings settings;
  settings.log_path = variable("FAKE_OPENAL_LOG").value_or("");
  settings.device_list = device_list();
  settings.default_device =
      unescape("FAKE_OPENAL_DEFAULT_DEVICE", variable("FAKE_OPENAL_DEFAULT_DEVICE").value_or("Fake Device"));
  settings.extensions =
      list("FAKE_OPENAL_EXTENSIONS",
           "ALC_ENUMERATE_ALL_EXT,ALC_ENUMERATION_EXT,ALC_EXT_thread_local_context,ALC_EXT_disconnect,"
           "ALC_SOFT_device_clock,ALC_SOFT_HRTF,ALC_SOFT_loopback");
  settings.unresolved = list("FAKE_OPENAL_UNRESOLVED");
  read_version(settings);
  settings.null_results = list("FAKE_OPENAL_NULL_RESULT");
  settings.al_faults = faults("FAKE_OPENAL_AL_ERROR");
  settings.alc_faults = faults("FAKE_OPENAL_ALC_ERROR");
  settings.samples_folder = variable("FAKE_OPENAL_SAMPLES").value_or("");
  // 0 means never, and since the least value accepted is 1, only an unset variable gives it.
  settings.disconnect_at_play = static_cast<unsigned>(setting_at_least("FAKE_OPENAL_DISCONNECT", 1).value_or(0));
  // The default comes from the Settings member itself, here and in the two settings below, so it
  // is kept in one place.
  settings.latency_ns = setting_at_least("FAKE_OPENAL_LATENCY", 0).value_or(settings.latency_ns);
  settings.frequency = static_cast<int>(setting_at_least("FAKE_OPENAL_FREQUENCY", 1).value_or(settings.frequency));
  settings.update = static_cast<int>(setting_at_least("FAKE_OPENAL_UPDATE", 1).value_or(settings.update));
  settings.clock_start = clock_start();
  settings.clock_jumps = clock_jumps();
  settings.clock_stop = clock_stop();
  settings.delays = delays();
  // Left empty when unset, as 0 is a status that a test can ask for.
  if (const auto status = setting_at_least("FAKE_OPENAL_HRTF_STATUS", 0)) {
    settings.hrtf_status = static_cast<int>(*status);
  }
  return settings;
}

}  // namespace fake_openal
