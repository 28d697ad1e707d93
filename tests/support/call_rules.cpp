/*
 * Checks a log of calls, held as one string a line, against rules on release order, the current
 * context, error reads and timing. Small helpers take a line apart by its text, and device_in and
 * tones_in turn the whole log into a device and a list of tones for the timing rules to compare. A
 * rule stops at the first breach it finds and otherwise succeeds. keeps_the_call_rules sets the
 * order: the rules that hold for any ending, then the pace, then the clock's, which need a logged
 * device rate.
 */
#include "support/call_rules.hpp"

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "audio/live_timing.hpp"
#include "audio/playback.hpp"
#include "tones.hpp"

namespace hanoi::testing {

namespace {

// The groups cut the line so that the size alone can be swapped: 1 is the text up to the size, 2
// the buffer, 3 the size in bytes, 4 the rest with any error raised. In "alBufferData(3, 0x1101,
// data, 9600, 48000)" group 2 is 3 and group 3 is 9600. Both untimed and tones_in count on this
// numbering.
const std::regex UPLOAD(R"((alBufferData\((\d+), 0x1101, data, )(\d+)(, (\d+)\).*))");
const std::regex ATTACHED(R"(alSourcei\((\d+), 0x1009, (\d+)\).*)");
// The result has to be a numbered context, so a creation that returned null does not match and
// leaves nothing to release. Group 1 is the device, group 2 the context.
const std::regex CONTEXT_MADE(R"(alcCreateContext\((\w+), .*\) = (context\d+).*)");
const std::regex DEVICE_OPENED(R"(alc(?:OpenDevice|LoopbackOpenDeviceSOFT)\(.*\) = (device\d+).*)");
// The delimiter re is needed because the pattern holds a quote right after a closing bracket,
// which would end a plain raw string. The match covers the whole line, so a load counts only where
// the line ends in handle.
const std::regex LIBRARY_OPENED(R"re(dlopen\("([^"]+)".*\) = handle)re");
const std::regex LIBRARY_CLOSED(R"re(dlclose\("([^"]+)"\))re");

// The function that `call` calls, or nothing for a line that is no call.
std::string function_of(const std::string& call) {
  // A line without a bracket, such as the count of what is left at unloading, gets an empty name,
  // which equals none of the functions that the rules look for.
  const auto open = call.find('(');
  return open == std::string::npos ? "" : call.substr(0, open);
}

// The names of ALC functions begin with "al" too, so they have to be ruled out by their third
// letter.
bool is_al_call(const std::string& call) { return call.starts_with("al") && !call.starts_with("alc"); }
// The prefix includes the 0x1600 asked for, so a read of the latency, 0x1601 through the same
// function, is no clock read.
bool is_clock_read(const std::string& call) { return call.starts_with(CLOCK_READ); }
bool is_sleep(const std::string& call) { return call.starts_with("sleep(") && call.ends_with(" ms)"); }

// The first argument of `call`, up to its first comma or its closing bracket.
std::string first_argument(const std::string& call) {
  // On a line without a bracket, npos + 1 wraps to 0 and the text is read from the start of the
  // line. "alcSetThreadContext(context1) = 1" gives "context1".
  const auto open = call.find('(') + 1;
  return call.substr(open, call.find_first_of(",)", open) - open);
}

// What `call` returned, without the error it raised: "1" of "f(x) = 1 ! ALC 0xA001".
std::string result_of(const std::string& call) {
  // Searching from the end keeps a like text inside the arguments from being taken for the result.
  // The 4 added below is the length of the text found.
  const auto equals = call.rfind(") = ");
  if (equals == std::string::npos) {
    return "";
  }
  const std::string result = call.substr(equals + 4);
  return result.substr(0, result.find(" ! "));
}

// The context that `call` makes current, where it makes one.
std::optional<std::string> made_current(const std::string& call) {
  // What the call returned is not looked at, and null comes back as the text "null", like a
  // context's name. The caller has to check that the name is one of a living context.
  const std::string function = function_of(call);
  if (function != "alcSetThreadContext" && function != "alcMakeContextCurrent") {
    return std::nullopt;
  }
  return first_argument(call);
}

// The number that a call such as "alGenSources(1, {3})" names, where it names one.
std::optional<unsigned> named(const std::string& call, const std::string& function) {
  // A closing brace right after the opening one means that the creation gave no name, and stoul
  // would throw on it. For "alGenSources(1, {3})" the number is read from "3})" and stops at the
  // brace.
  const std::string start = function + "(1, {";
  if (!call.starts_with(start) || call.size() == start.size() || call[start.size()] == '}') {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::stoul(call.substr(start.size())));
}

::testing::AssertionResult broken(std::size_t line, const std::string& call, const std::string& why) {
  return ::testing::AssertionFailure() << "line " << line + 1 << ", " << call << ": " << why;
}

constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
constexpr std::int64_t MILLISECONDS_PER_SECOND = 1'000;

}  // namespace

Calls untimed(const Calls& calls) {
  Calls kept;
  for (const std::string& call : calls) {
    if (is_sleep(call) || is_clock_read(call)) {
      continue;
    }
    std::smatch upload;
    // The name is compared first, which spares the other lines the regular expression. An upload
    // of 9600 bytes to buffer 3 becomes "alBufferData(3, 0x1101, data, SIZE, 48000)", and one that
    // does not match the pattern is kept as it stands.
    const bool uploads = function_of(call) == "alBufferData" && std::regex_match(call, upload, UPLOAD);
    kept.push_back(uploads ? upload[1].str() + UPLOAD_SIZE + upload[4].str() : call);
  }
  return kept;
}

std::vector<std::uint32_t> sleeps_in(const Calls& calls) {
  std::vector<std::uint32_t> sleeps;
  for (const std::string& call : calls) {
    if (is_sleep(call)) {
      sleeps.push_back(static_cast<std::uint32_t>(std::stoul(call.substr(std::string("sleep(").size()))));
    }
  }
  return sleeps;
}

std::vector<std::uint64_t> times_of(const Calls& calls) {
  std::vector<std::uint64_t> times;
  std::uint64_t now = 0;
  for (const std::string& call : calls) {
    // Stored before the line's own sleep is added, so a sleep carries the time at which it begins.
    // The lines "sleep(10 ms)", a call, "sleep(5 ms)" and a call get 0, 10, 10 and 15.
    times.push_back(now);
    if (is_sleep(call)) {
      now += std::stoull(call.substr(std::string("sleep(").size()));
    }
  }
  return times;
}

std::int64_t frames_read(const std::string& call, std::int32_t rate) {
  // Rounding up undoes the clock's rounding down. At a rate of 48000, frame 1 lies at 20833.3 ns
  // and is logged as 20833; times the rate that is 999,984,000, just short of a second's worth, so
  // plain division would give frame 0 and this gives 1.
  const std::int64_t nanoseconds = std::stoll(call.substr(std::string(CLOCK_READ).size()));
  return (nanoseconds * rate + NANOSECONDS_PER_SECOND - 1) / NANOSECONDS_PER_SECOND;
}

LoggedDevice device_in(const Calls& calls) {
  const std::regex asked(R"(alcGetIntegerv\(device1, (0x1007|0x1008), 1, \{(\d+)\}\))");
  LoggedDevice device;
  std::int64_t refresh = 0;
  for (const std::string& call : calls) {
    // The prefix test is cheap and lets most other lines skip the regular expression. A later read
    // of the same value replaces an earlier one.
    if (std::smatch value; call.starts_with("alcGetIntegerv(device1, 0x100") && std::regex_match(call, value, asked)) {
      if (value[1] == "0x1007") {
        device.rate = static_cast<std::int32_t>(std::stol(value[2]));
      } else {
        refresh = std::stoll(value[2]);
      }
    }
  }
  // Worked out after the loop, so the two reads may come in either order, and skipped without a
  // refresh, which would divide by zero. A rate of 44100 and a refresh of 43 give 44142 / 43, a
  // mix of 1026 frames.
  if (device.rate != 0 && refresh != 0) {
    device.mix = (device.rate + refresh - 1) / refresh;
  }
  return device;
}

// Replays the log line by line, remembering the latest clock reading, what went into each buffer
// and which buffer each source holds, and joins the three when a source is played. The tones come
// out in the order of their plays, which keeps_the_pace and puts_the_tones_on_the_grid rely on.
std::vector<LoggedTone> tones_in(const Calls& calls, Pace pace) {
  struct Upload {
    std::size_t line;
    std::int64_t mix;
    std::int64_t samples;
  };
  const LoggedDevice device = device_in(calls);
  const auto samples = static_cast<std::int64_t>(tone_sample_count(pace));
  std::map<unsigned, Upload> uploads;   // by buffer
  std::map<unsigned, unsigned> held;    // each source's buffer
  std::vector<LoggedTone> tones;
  // Stays -1 until a clock reading is seen on a device whose rate is known, which is how the grid
  // rule tells a tone without a clock.
  std::int64_t mix = -1;
  for (std::size_t line = 0; line < calls.size(); ++line) {
    const std::string& call = calls[line];
    const std::string function = function_of(call);
    std::smatch match;
    if (is_clock_read(call) && device.rate != 0) {
      mix = frames_read(call, device.rate);
    } else if (function == "alBufferData" && std::regex_match(call, match, UPLOAD)) {
      // Two bytes a sample.
      uploads[static_cast<unsigned>(std::stoul(match[2]))] = {line, mix, std::stoll(match[3]) / 2};
    } else if (function == "alSourcei" && std::regex_match(call, match, ATTACHED)) {
      held[static_cast<unsigned>(std::stoul(match[1]))] = static_cast<unsigned>(std::stoul(match[2]));
    } else if (function == "alSourcePlay") {
      const auto source = static_cast<unsigned>(std::stoul(first_argument(call)));
      const auto buffer = held.find(source);
      // A play whose source has no buffer, or whose buffer has no upload in the log, has no sizes
      // to report, so it makes no tone.
      if (buffer == held.end() || !uploads.contains(buffer->second)) {
        continue;
      }
      const Upload& upload = uploads.at(buffer->second);
      // The silence is what the upload holds beyond the tone's own samples: 9600 bytes are 4800
      // samples, and with a tone of 4320 that leaves 480. A shorter upload gives a negative
      // number, which the grid rule refuses.
      tones.push_back({.source = source,
                       .uploaded = upload.line,
                       .played = line,
                       .mix = upload.mix,
                       .silence = upload.samples - samples,
                       .samples = samples});
    }
  }
  return tones;
}

namespace {

// What a log has made and not yet released, and what it made them with.
struct Made {
  std::set<unsigned> sources;
  std::set<unsigned> buffers;
  std::map<unsigned, unsigned> held;  // each live source's buffer
  std::map<std::string, std::string> contexts;  // each context's device
  std::set<std::string> devices;
  std::set<std::string> libraries;

  // Counts what is still alive for the failure messages, so that a breach at a late step shows
  // which kind of object was left.
  [[nodiscard]] std::string left() const {
    std::ostringstream out;
    out << sources.size() << " sources, " << buffers.size() << " buffers, " << contexts.size() << " contexts, "
        << devices.size() << " devices and " << libraries.size() << " libraries";
    return out.str();
  }
};

}  // namespace

::testing::AssertionResult releases_what_it_makes(const Calls& calls) {
  // Replays creations and releases in one pass, with made as the set of what lives at the current
  // line. A release is checked against it before the next line is read, so both a wrong order and
  // a second release show at the line that makes them.
  Made made;
  for (std::size_t line = 0; line < calls.size(); ++line) {
    const std::string& call = calls[line];
    const std::string function = function_of(call);
    std::smatch match;
    if (function == "alGenSources" || function == "alGenBuffers") {
      // A creation logged with empty braces made nothing, so there is nothing to expect a release
      // for.
      if (const auto name = named(call, function)) {
        (function == "alGenSources" ? made.sources : made.buffers).insert(*name);
      }
    } else if (function == "alSourcei" && std::regex_match(call, match, ATTACHED)) {
      made.held[static_cast<unsigned>(std::stoul(match[1]))] = static_cast<unsigned>(std::stoul(match[2]));
    } else if (function == "alDeleteSources") {
      const auto name = named(call, function);
      if (!name || made.sources.erase(*name) == 0) {
        return broken(line, call, "deletes a source that it has not made, or has deleted");
      }
      // The source's hold on its buffer ends with it. Without this, deleting the buffer
      // afterwards, which is the right order, would be reported as a breach below.
      made.held.erase(*name);
    } else if (function == "alDeleteBuffers") {
      const auto name = named(call, function);
      if (!name || made.buffers.erase(*name) == 0) {
        return broken(line, call, "deletes a buffer that it has not made, or has deleted");
      }
      for (const auto& [source, buffer] : made.held) {
        if (buffer == *name) {
          return broken(line, call, "deletes a buffer that source " + std::to_string(source) + " still holds");
        }
      }
    } else if (function == "alcCreateContext" && std::regex_match(call, match, CONTEXT_MADE)) {
      made.contexts[match[2]] = match[1];
    } else if (function == "alcDestroyContext") {
      // Sources and buffers have to go first, whichever context they were made in: the log's lines
      // do not tie them to one.
      if (!made.sources.empty() || !made.buffers.empty()) {
        return broken(line, call, "destroys the context with " + made.left() + " left");
      }
      if (made.contexts.erase(first_argument(call)) == 0) {
        return broken(line, call, "destroys a context that it has not made, or has destroyed");
      }
    } else if ((function == "alcOpenDevice" || function == "alcLoopbackOpenDeviceSOFT") &&
               std::regex_match(call, match, DEVICE_OPENED)) {
      made.devices.insert(match[1]);
    } else if (function == "alcCloseDevice") {
      const std::string device = first_argument(call);
      // Looks for a living context made on this device before the device itself is struck off.
      // With context1 on device1, closing device1 passes only after context1 was destroyed.
      for (const auto& [context, of_device] : made.contexts) {
        if (of_device == device) {
          return broken(line, call, "closes the device of " + context + ", which is not destroyed");
        }
      }
      if (made.devices.erase(device) == 0) {
        return broken(line, call, "closes a device that it has not opened, or has closed");
      }
    } else if (function == "dlopen" && std::regex_match(call, match, LIBRARY_OPENED)) {
      made.libraries.insert(match[1]);
    } else if (function == "dlclose" && std::regex_match(call, match, LIBRARY_CLOSED)) {
      if (!made.devices.empty() || !made.contexts.empty()) {
        return broken(line, call, "unloads the library with " + made.left() + " left");
      }
      if (made.libraries.erase(match[1]) == 0) {
        return broken(line, call, "unloads a library that it has not loaded, or has unloaded");
      }
    }
  }
  // Catches what no later line would: an object that is made correctly and then simply left when
  // the log stops.
  if (!made.sources.empty() || !made.buffers.empty() || !made.contexts.empty() || !made.devices.empty() ||
      !made.libraries.empty()) {
    return ::testing::AssertionFailure() << "the log ends with " << made.left() << " never released";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult makes_current_before_each_al_call(const Calls& calls) {
  // The contexts living at the current line. A destroyed one is taken out, so making it current
  // again does not count for the AL call after it.
  std::set<std::string> contexts;
  for (std::size_t line = 0; line < calls.size(); ++line) {
    const std::string& call = calls[line];
    std::smatch match;
    if (function_of(call) == "alcCreateContext" && std::regex_match(call, match, CONTEXT_MADE)) {
      contexts.insert(match[2]);
    } else if (function_of(call) == "alcDestroyContext") {
      contexts.erase(first_argument(call));
    }
    // alGetError is let off because it reads the error of the AL call right before it, and a
    // switch of context between the two would part them.
    if (!is_al_call(call) || function_of(call) == "alGetError") {
      continue;
    }
    // Only the line directly above counts, so two AL calls in a row break the rule even if the
    // context has not changed. The first line has no line above it, and line - 1 would wrap.
    const auto current = line > 0 ? made_current(calls[line - 1]) : std::nullopt;
    if (!current) {
      return broken(line, call, "comes after no context made current");
    }
    // This also refuses an AL call after null was made current, since "null" is not put in the
    // set.
    if (!contexts.contains(*current)) {
      return broken(line, call, "comes after " + *current + " made current, which is no context of the run");
    }
  }
  return ::testing::AssertionSuccess();
}

namespace {

// The AL calls whose error the program reads at once.
const std::set<std::string> TESTED_AL_CALLS{"alGenSources", "alGenBuffers", "alBufferData", "alListenerfv",
                                            "alListenerf"};

// Whether the alcGetError at `line` is read where the rules say: right before
// an extension is asked for on the same device, or right after a member of
// one resolved, or a context came back null.
// Whether `call`, of `function`, is one whose ALC error the program reads
// right after it: an enum value or an entry point that resolved, or a
// context that came back null.
bool alc_error_read_after(const std::string& function, const std::string& call) {
  // The result is taken without its error, so a member that resolved and raised an error still
  // counts as resolved. Both "0" and "null" stand for failure, as an enum value and an entry point
  // fail differently.
  const std::string result = result_of(call);
  if (function == "alcGetEnumValue" || function == "alcGetProcAddress") {
    return result != "0" && result != "null";
  }
  return function == "alcCreateContext" && result == "null";
}

bool alc_error_read_in_place(const Calls& calls, std::size_t line) {
  // Accepts the read for what follows it or for what precedes it, on the same device in either
  // case. One read between a resolved member and the next extension query can serve for both.
  const std::string device = first_argument(calls[line]);
  if (line + 1 < calls.size() && function_of(calls[line + 1]) == "alcIsExtensionPresent" &&
      first_argument(calls[line + 1]) == device) {
    return true;
  }
  // For alcCreateContext the first argument is the device, so a read after a null context is
  // compared with the device it was asked of.
  if (line == 0 || first_argument(calls[line - 1]) != device) {
    return false;
  }
  return alc_error_read_after(function_of(calls[line - 1]), calls[line - 1]);
}

}  // namespace

::testing::AssertionResult reads_errors_where_the_rules_say(const Calls& calls) {
  // Tests the pairing from both sides: a call that needs a read must have it on the next line, and
  // a read must have such a call beside it. Checking one side alone would let through missing
  // reads or needless ones.
  for (std::size_t line = 0; line < calls.size(); ++line) {
    const std::string& call = calls[line];
    const std::string function = function_of(call);
    // Past either end of the log the neighbour's name is empty, so a tested call on the last line
    // fails for want of its read.
    const std::string next = line + 1 < calls.size() ? function_of(calls[line + 1]) : "";
    const std::string before = line > 0 ? function_of(calls[line - 1]) : "";
    if (TESTED_AL_CALLS.contains(function) && next != "alGetError") {
      return broken(line, call, "is not followed by the read of its AL error");
    }
    if (function == "alGetError" && !TESTED_AL_CALLS.contains(before)) {
      return broken(line, call, "reads the AL error after a call that the program does not test");
    }
    // rfind from position 0 tests for a prefix here. The closing bracket belongs to it, so that a
    // read on device10 does not pass for one on device1.
    if (function == "alcIsExtensionPresent" &&
        (line == 0 || calls[line - 1].rfind("alcGetError(" + first_argument(call) + ")", 0) != 0)) {
      return broken(line, call, "asks for an extension without clearing the device's ALC error first");
    }
    if (alc_error_read_after(function, call) && next != "alcGetError") {
      return broken(line, call, "is not followed by the read of its ALC error");
    }
    if (function == "alcGetError" && !alc_error_read_in_place(calls, line)) {
      return broken(line, call, "reads the ALC error where the rules do not");
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult keeps_the_pace(const Calls& calls, Pace pace) {
  // Cuts the log at the plays and adds up the sleeps in each piece. Sleeps before the first play
  // belong to no tone and are not counted, and a log without tones passes.
  const std::vector<LoggedTone> tones = tones_in(calls, pace);
  for (std::size_t tone = 0; tone < tones.size(); ++tone) {
    const bool last = tone + 1 == tones.size();
    const auto from = calls.begin() + static_cast<std::ptrdiff_t>(tones[tone].played);
    // The piece stops before the next play, so that tone's first sleep is not counted here; the
    // last piece runs to the end of the log.
    const auto to = last ? calls.end() : calls.begin() + static_cast<std::ptrdiff_t>(tones[tone + 1].played);
    const std::vector<std::uint32_t> sleeps = sleeps_in(Calls(from, to));
    const std::string& play = calls[tones[tone].played];
    if (sleeps.empty() || sleeps.front() != pace.tone_ms()) {
      return broken(tones[tone].played, play,
                    "its first sleep is not its tone's " + std::to_string(pace.tone_ms()) + " ms");
    }
    std::uint64_t slept = 0;
    bool a_move = false;
    // Keeps the running sum and notes whether it met the move exactly. For a move of 500 ms,
    // sleeps of 300, 200 and 10 pass 500 on the way and end at 510: right for the last tone, a
    // breach for an earlier one.
    for (const std::uint32_t sleep : sleeps) {
      slept += sleep;
      a_move = a_move || slept == pace.move_ms;
    }
    if (last ? !a_move : slept != pace.move_ms) {
      return broken(tones[tone].played, play,
                    "its sleeps come to " + std::to_string(slept) + " ms, not to a move of " +
                        std::to_string(pace.move_ms) + " ms");
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult puts_the_tones_on_the_grid(const Calls& calls, Pace pace) {
  const LoggedDevice device = device_in(calls);
  // Silence and samples are counted at the tones' rate and the clock's frames at the device's, and
  // the sums below mix the two. They mean something only where the rates are equal.
  if (device.rate != BUFFER_RATE) {
    return ::testing::AssertionFailure() << "the device's rate, " << device.rate
                                         << ", is not the tones' own: their frames are not the device's";
  }
  const std::vector<LoggedTone> tones = tones_in(calls, pace);
  if (tones.empty()) {
    return ::testing::AssertionSuccess();
  }
  // Pins the origin of the grid: the first tone has to start exactly one mix after the reading
  // before its upload. No rounding is allowed here, since the other tones are measured from it.
  if (tones.front().mix < 0 || tones.front().silence != device.mix) {
    return broken(tones.front().uploaded, calls[tones.front().uploaded],
                  "the first tone's beat is not a mix of " + std::to_string(device.mix) +
                      " frames after the mix its clock read");
  }
  // Measures from the first tone, not from the one before, so that rounding cannot add up over a
  // long run. At 44100 frames a second and moves of 333 ms the second beat lies 14685.3 frames on:
  // a start at 14685 is off by -300 thousandths and passes, one at 14686 is off by 700 and fails.
  for (std::size_t tone = 1; tone < tones.size(); ++tone) {
    // How far it starts from its beat, in thousandths of a frame: to the
    // nearest frame, half a frame at most.
    const std::int64_t off = (tones[tone].onset() - tones.front().onset()) * MILLISECONDS_PER_SECOND -
                             static_cast<std::int64_t>(tone) * pace.move_ms * device.rate;
    if (tones[tone].mix < 0 || tones[tone].silence < 0 || 2 * std::abs(off) > MILLISECONDS_PER_SECOND) {
      return broken(tones[tone].uploaded, calls[tones[tone].uploaded],
                    "tone " + std::to_string(tone + 1) + " starts at frame " + std::to_string(tones[tone].onset()) +
                        ", off its beat " + std::to_string(tone) + " moves after the first, at frame " +
                        std::to_string(tones.front().onset()));
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult deletes_each_tone_once_mixed(const Calls& calls, Pace pace) {
  const LoggedDevice device = device_in(calls);
  for (const LoggedTone& tone : tones_in(calls, pace)) {
    // The closing brace is part of the text, so that looking for source 1 does not stop at the
    // deletion of source 10.
    const std::string deletion = "alDeleteSources(1, {" + std::to_string(tone.source) + "})";
    std::size_t line = tone.played;
    while (line < calls.size() && !calls[line].starts_with(deletion)) {
      ++line;
    }
    if (line == calls.size()) {
      return broken(tone.played, calls[tone.played], "its source is never deleted");
    }
    // The readings and the sleeps between them, back from the context made current for it.
    std::vector<std::int64_t> readings;
    // The line just above the deletion makes the context current, so the scan starts at the one
    // above that and runs back while it meets readings and sleeps. The test lowers wait after
    // comparing it with 0, so the unsigned index ends at the log's start without being used
    // wrapped.
    for (std::size_t wait = line - 1; wait-- > 0 && (is_clock_read(calls[wait]) || is_sleep(calls[wait]));) {
      if (is_clock_read(calls[wait])) {
        readings.insert(readings.begin(), frames_read(calls[wait], device.rate));
      }
    }
    // The readings stand in log order, so the last is the one that led to the deletion. For a tone
    // that ends at frame 5000, readings of 4800 and 5280 pass, and 4800 alone fails.
    if (readings.empty() || readings.back() < tone.end()) {
      return broken(line, calls[line], "deletes the tone before the clock shows it mixed, to frame " +
                                           std::to_string(tone.end()));
    }
    // Leaves out the last reading, which has to reach the tone's end; the ones before it must not,
    // or the later looks were needless.
    for (std::size_t reading = 0; reading + 1 < readings.size(); ++reading) {
      if (readings[reading] >= tone.end()) {
        return broken(line, calls[line], "read the clock again after it showed the tone mixed");
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult waits_for_the_clock_to_move(const Calls& calls) {
  const LoggedDevice device = device_in(calls);
  std::size_t line = 0;
  // Stops at whichever comes first, a clock reading or the first source. If it is the source, or
  // the log ends, there was no wait to judge and the rule holds.
  while (line < calls.size() && !is_clock_read(calls[line]) && function_of(calls[line]) != "alGenSources") {
    ++line;
  }
  if (line == calls.size() || !is_clock_read(calls[line])) {
    return ::testing::AssertionSuccess();
  }
  std::vector<std::int64_t> readings;
  for (; line < calls.size() && (is_clock_read(calls[line]) || is_sleep(calls[line])); ++line) {
    const std::string& call = calls[line];
    if (is_clock_read(call)) {
      readings.push_back(frames_read(call, device.rate));
    } else if (sleeps_in({call}) != std::vector<std::uint32_t>{START_LOOK_MS}) {
      return broken(line, call, "is no look of " + std::to_string(START_LOOK_MS) + " ms at the clock");
    }
  }
  // The run ended while it was still waiting, so no tone came too early or too late.
  if (line == calls.size()) {
    return ::testing::AssertionSuccess();
  }
  // The last two readings have to differ, as it was the last that ended the wait. Readings of 0, 0
  // and 512 pass; 0 and 0 fail.
  if (readings.size() < 2 || readings.back() == readings[readings.size() - 2]) {
    return broken(line, calls[line], "the first tone comes before the clock moved");
  }
  // The readings between the first and the last must still show the first frame. With 0, 512 and
  // 1024 the clock had moved at the second look, so the third came too late.
  for (std::size_t reading = 1; reading + 1 < readings.size(); ++reading) {
    if (readings[reading] != readings.front()) {
      return broken(line, calls[line], "the first tone comes later than the first look that saw the clock move");
    }
  }
  return ::testing::AssertionSuccess();
}

namespace {

using Rule = std::pair<const char*, ::testing::AssertionResult (*)(const Calls&, Pace)>;

// The first of `rules` that `calls` breaks, named; success where it keeps
// them all.
::testing::AssertionResult keeps_each(const std::vector<Rule>& rules, const Calls& calls, Pace pace) {
  // Stops at the first breach, since later rules may fail only as a result of it. The name has to
  // read on from "the rule that it", as in "keeps the pace".
  for (const auto& [name, rule] : rules) {
    if (auto result = rule(calls, pace); !result) {
      return ::testing::AssertionFailure() << "the log breaks the rule that it " << name << ": " << result.message();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult keeps_the_rules_of_every_end(const Calls& calls) {
  // The pace handed over is a placeholder: paceless drops it before it calls these rules.
  return keeps_each({{"releases what it makes", paceless<releases_what_it_makes>},
                     {"makes the context current before each AL call", paceless<makes_current_before_each_al_call>},
                     {"reads each error where the rules say", paceless<reads_errors_where_the_rules_say>}},
                    calls, Pace{});
}

::testing::AssertionResult keeps_the_call_rules(const Calls& calls, Pace pace) {
  if (auto every_end = keeps_the_rules_of_every_end(calls); !every_end) {
    return every_end;
  }
  // Returns here with the pace's result, good or bad, when the log has no device rate. The rules
  // below turn clock readings into frames and would have no rate to do it with.
  if (auto paced = keeps_each({{"keeps the pace", keeps_the_pace}}, calls, pace); !paced || device_in(calls).rate == 0) {
    return paced;
  }
  // Those of the clock, where the log reads one.
  return keeps_each({{"waits for the clock to move", paceless<waits_for_the_clock_to_move>},
                     {"puts the tones on the grid", puts_the_tones_on_the_grid},
                     {"deletes each tone once mixed", deletes_each_tone_once_mixed}},
                    calls, pace);
}

}  // namespace hanoi::testing
