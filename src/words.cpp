/*
 * Composes the program's messages and writes them to standard error. A report function builds its
 * line from fixed words and its arguments, paths passing through quoted_argument(), and hands it
 * to say(), which has said() put the program's name in front and writes the result out at once.
 * Reports of several lines call say() once for each, so that every line carries the name.
 * help_text(), said(), clock_time() and render_status() write nothing: they return text for the
 * caller to place. Nothing is remembered from one call to the next, so the reports need no set
 * order.
 */
#include "words.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "command_line.hpp"

namespace hanoi {

namespace {

// said() alone puts this on, so a text passed to say() or said() must not begin with it, or the
// name would show twice.
constexpr std::string_view PREFIX = "hanoi: ";

// The help text's figures are written out in it: these are what it says.
static_assert(FASTEST_MOVE_MS == 20 && SLOWEST_MOVE_MS == 60'000 && LOUDEST_VOLUME == 400,
              "the help text's --pace and --volume say the bounds that pace.hpp and sound_stage.hpp set");

// The assertion above guards just the bounds of --pace and --volume. Other figures, such as the
// range of DISCS and the exit statuses, have no check here and must be changed by hand along with
// the code they describe. The text ends without a line feed.
constexpr std::string_view HELP =
    "usage: hanoi [OPTION]... [DISCS]\n"
    "\n"
    "Solves the Towers of Hanoi for DISCS discs (8 without the argument): moves the\n"
    "tower from peg 1 to peg 3, printing every move and playing a tone for it\n"
    "through OpenAL's default output device, or the one that --device names,\n"
    "pitched by the size of the disc.\n"
    "With --render, the same run goes into the sound file FILE instead, as fast\n"
    "as it can be mixed; its extension names the format (.wav, .flac, .ogg, ...).\n"
    "\n"
    "DISCS is a whole number from 0 to 4294967295, with an optional leading \"+\".\n"
    "\n"
    "Exit status:\n"
    "  0      the run is complete, or q ended it in --show\n"
    "  1      the audio output could not be set up, or standard output or FILE could\n"
    "         not be written\n"
    "  2      a tone could not be started, or the output device was lost; the last\n"
    "         line of standard output says why\n"
    "  64     the command line cannot be used\n"
    "  128+N  the run was stopped by signal N (130 after Ctrl-C)\n"
    "\n"
    "Options, before or after DISCS (\"--\" ends them):\n"
    "  -d NAME, --device NAME, --device=NAME\n"
    "              play on the output NAME, as --list-devices prints it\n"
    "  -l, --list-devices\n"
    "              print the names of the outputs, one per line, and exit\n"
    "  --render FILE, --render=FILE\n"
    "              write the run's sound to FILE rather than play it; a FILE of\n"
    "              \"-\" streams it to standard output, the lines going to\n"
    "              standard error, as it streams into a FIFO or a device\n"
    "  --format NAME, --format=NAME\n"
    "              write FILE in the format NAME, as an extension names it (wav,\n"
    "              flac, ogg, au, ...), whatever FILE's extension; a stream is au\n"
    "              without it\n"
    "  -j N, --jobs N, --jobs=N\n"
    "              mix a render on N threads (by default, one per processor)\n"
    "  --spatial   sound each tone from the peg its disc lands on: peg 1 on the\n"
    "              left, peg 2 ahead, peg 3 on the right\n"
    "  --hrtf      ask the output for HRTF, a binaural mix for headphones\n"
    "  -p MS, --pace MS\n"
    "              make every move take MS milliseconds, from 20 to 60000\n"
    "  --from MOVE, --to MOVE\n"
    "              start at move MOVE, the discs as they stand before it, or end\n"
    "              after it: from 1 to 2^DISCS - 1\n"
    "  --volume PERCENT\n"
    "              play at PERCENT of the tones' level, from 0 (silence) to 400\n"
    "  -s, --show  draw the towers in the terminal as the run plays; space pauses\n"
    "              and goes on, + and - change the pace, . plays one move while\n"
    "              paused, ? shows the keys, q ends the run with status 0\n"
    "  -q, --quiet print the moves alone, without the device lines\n"
    "  -v, --verbose\n"
    "              let OpenAL and the libraries below it write their own messages\n"
    "              to standard error too\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit";

constexpr std::string_view USAGE = "usage: hanoi [OPTION]... [DISCS] (hanoi --help says more)";

// What to try when the audio output cannot be opened, where there is
// something to try.
std::string_view hint_text(AudioHint hint) {
  // There is no default case, so that a compiler which warns about unhandled enumerators can point
  // here when AudioHint gains one.
  switch (hint) {
    case AudioHint::InstallOpenAl: return openal_install_hint();
    case AudioHint::NoDevice:
      return "no sound output device could be opened; to run without one, write the sound to a file "
             "with --render FILE, or set ALSOFT_DRIVERS=null for silence (see \"Running without a "
             "sound card\" in hanoi(1))";
    // An empty view means that there is nothing to try: say_with_hint() then prints no second
    // line.
    case AudioHint::None: return {};
  }
  // Reached only by a value that is none of the enumerators; it counts as no hint.
  return {};
}

// `line`, and after it what to try, where there is something.
void say_with_hint(std::string_view line, AudioHint hint) {
  // The failure comes first and the advice second, each as a line of its own with the program's
  // name.
  say(line);
  if (const std::string_view hint_line = hint_text(hint); !hint_line.empty()) {
    say(hint_line);
  }
}

// A size in bytes as a reader takes it in: kB, MB, GB or TB with three
// figures, as df -H gives it.
std::string size_text(std::uint64_t bytes) {
  // The units go up by 1000, not 1024, and must stay in rising order, since each division below
  // moves one entry on.
  constexpr std::array<const char*, 6> UNITS{"bytes", "kB", "MB", "GB", "TB", "PB"};
  auto size = static_cast<double>(bytes);
  std::size_t unit = 0;
  // The second condition stops at the last unit, which keeps UNITS.at() in range: the largest
  // 64-bit count stays in PB, as "18447 PB". A size of exactly 1000 bytes already moves on and
  // reads "1.0 kB".
  while (size >= 1000.0 && unit + 1 < UNITS.size()) {
    size /= 1000.0;
    ++unit;
  }
  // Three figures: one decimal below 100 of a unit, none from there on.
  const int decimals = unit != 0 && size < 100.0 ? 1 : 0;
  // 45,600,000 bytes are divided twice and give "45.6 MB"; 456,000,000 give "456 MB". Plain bytes
  // take no decimal: "999 bytes". The longest result is far below the 32 characters.
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.*f %s", decimals, size, UNITS.at(unit));
  return text.data();
}

// `names`, each after `prefix`, between commas.
std::string listed(const std::vector<std::string>& names, std::string_view prefix) {
  std::string list;
  for (const std::string& name : names) {
    // The separator depends on what is already in the list, so none leads or trails: "wav" and
    // "flac" with the prefix "." give ".wav, .flac". No names give an empty string.
    list += (list.empty() ? "" : ", ") + std::string(prefix) + name;
  }
  return list;
}

}  // namespace

// Adds no line feed, which lets a caller redraw the line in place; say() appends its own.
std::string said(std::string_view text) {
  std::string line(PREFIX);
  line += text;
  return line;
}

void say(std::string_view line) {
  // Name, text and line feed are joined first and go out in a single fwrite, rather than in pieces
  // between which another thread's output could land.
  std::string whole = said(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

std::string_view help_text() { return HELP; }

void say_usage() { say(std::string(USAGE)); }

void report_rejected(std::string_view why) {
  say(why);
  say_usage();
}

// Takes the error number as an argument because errno may be changed by any call made between the
// failure and this report.
void report_unwritable_output(int error) { say(std::string("cannot write to standard output: ") + std::strerror(error)); }

void report_audio_failure(std::string_view reason, AudioHint hint) {
  say_with_hint("cannot open audio output: " + std::string(reason), hint);
}

// Within this body the parameter `listed` hides the function listed() above.
void report_unopened_output(const std::string& name, bool listed, const std::vector<std::string>& names) {
  // A name that OpenAL does list was spelled correctly, so the other names would not help and are
  // left out.
  if (listed) {
    say("cannot open the output " + quoted_argument(name) + ": OpenAL lists it, but it did not open");
    return;
  }
  say("cannot open the output " + quoted_argument(name) + ": OpenAL lists no output of that name");
  // Without this case the heading below would stand over an empty list.
  if (names.empty()) {
    report_no_outputs();
    return;
  }
  say("the outputs that --device takes:");
  for (const std::string& listed_name : names) {
    // Written without quotes, indented by two spaces after the program's name.
    say("  " + listed_name);
  }
}

void report_render_failure(const std::string& path, std::string_view reason, bool openal_missing) {
  say("cannot render into " + quoted_argument(path) + ": " + std::string(reason));
  // The hint is tied to the missing library alone; for other failures the reason stands by itself.
  if (openal_missing) {
    say(openal_install_hint());
  }
}

void report_file_failure(const std::string& path, std::string_view reason) {
  say("cannot write " + quoted_argument(path) + ": " + std::string(reason));
}

void report_full_file(const std::string& path, std::string_view reason, std::uint64_t needed_bytes,
                      std::optional<std::uint64_t> free_bytes) {
  // The figures are added to the reason, and report_file_failure() puts the path in front: "cannot
  // write FILE: REASON: the file needs at least 2.5 GB, and its file system had 1.2 GB free".
  std::string full(reason);
  full += ": the file needs at least " + size_text(needed_bytes);
  // Tests whether the figure is known, not whether it is zero: a file system with nothing left
  // still reads "had 0 bytes free".
  if (free_bytes) {
    full += ", and its file system had " + size_text(*free_bytes) + " free";
  }
  report_file_failure(path, full);
}

void report_failed_tone_in_file(const std::string& path) {
  report_file_failure(path, "a tone could not be played (see the last line of standard output)");
}

void report_unwritable_format(const std::string& path, const std::vector<std::string>& extensions) {
  say("cannot render into " + quoted_argument(path) + ": its extension names no format that libsndfile can write");
  // The names come without their dot, which the prefix supplies; report_unknown_format_name()
  // lists bare names, as --format takes them.
  say("the extensions it can write: " + listed(extensions, "."));
}

void report_unknown_format_name(const std::string& name, const std::vector<std::string>& names) {
  say("--format " + quoted_argument(name) + " names no format that libsndfile can write");
  say("the formats it can write: " + listed(names, ""));
}

void report_unstreamable_format(const std::string& path, const std::string& name,
                                const std::vector<std::string>& names) {
  say("cannot stream " + quote_argument(name) + " into " + quoted_argument(path) +
      ": libsndfile completes it by going back over what it wrote, which a stream cannot take");
  say("the formats that stream: " + listed(names, ""));
}

void report_render_into_folder(const std::string& path) {
  // The slash is added only where the path lacks one, so "out" and "out/" both suggest
  // "out/hanoi.wav". Folder and file name are joined before quoting, so that the quoting covers
  // the whole path.
  say("cannot render into " + quoted_argument(path) + ": it is a folder; name a file, such as " +
      quoted_argument((path.ends_with('/') ? path : path + "/") + "hanoi.wav"));
}

void report_render_into_no_file(const std::string& path) {
  say("cannot render into " + quoted_argument(path) +
      ": it is neither a file nor a FIFO nor a character device, and is left as it is");
}

// Unlike report_full_file(), this needs the free space to be known, and states the size needed as
// a full figure rather than as a minimum.
void report_no_room(const std::string& path, std::uint64_t needed_bytes, std::uint64_t free_bytes) {
  say("cannot render into " + quoted_argument(path) + ": the file needs " + size_text(needed_bytes) +
      ", and its file system has " + size_text(free_bytes) + " free");
}

void report_missing_sound_library(std::string_view reason) {
  say("cannot render: libsndfile could not be loaded: " + std::string(reason));
  say(sound_library_install_hint());
}

void report_listing_failure(std::string_view reason, AudioHint hint) {
  say_with_hint("cannot list the outputs: " + std::string(reason), hint);
}

void report_no_hrtf(const std::optional<std::string>& status) {
  // An absent status means that the extension itself is not offered, which is a different message
  // from a status that OpenAL did report. Both branches have to be std::string for the conditional
  // to have one type.
  say("no HRTF on this output (" +
      (status ? "ALC_HRTF_STATUS_SOFT is " + *status : std::string("it offers no ALC_SOFT_HRTF")) +
      "): the run goes on without it");
}

void report_no_outputs() { say("OpenAL lists no output at all here"); }

void report_default_output(std::string_view name) { say("the default output is " + std::string(name)); }

void report_long_start_wait() { say("waiting for the sound output to start playing: it has taken no sound yet"); }

// The wait comes in whole seconds: chrono does not turn a finer duration into seconds implicitly,
// so the caller decides how to round.
void report_start_given_up(std::chrono::seconds waited) {
  say("the sound output has not started playing in " + std::to_string(waited.count()) +
      " s; the moves go on without it");
}

void report_output_stopped(std::chrono::seconds still) {
  say("the sound output has stopped playing: its clock has stood still for " + std::to_string(still.count()) +
      " s");
}

void report_unforeseen(std::string_view what) { say(what); }

void report_unwritable_terminal(std::string_view reason) {
  say("cannot draw on the terminal: " + std::string(reason));
}

std::string clock_time(std::uint64_t milliseconds) {
  // Fractions of a second are cut, not rounded: 59,999 ms show as 0:59.
  const std::uint64_t seconds = milliseconds / 1000;
  std::array<char, 32> text{};
  // From 3600 seconds on, the hours lead and the minutes are padded: 3,725,000 ms are 3725 s,
  // hence 1:02:05. Hours are not wrapped into days, and even the largest argument fits the buffer.
  if (seconds >= 3600) {
    std::snprintf(text.data(), text.size(), "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
  } else {
    // Minutes need no remainder here, being 59 at most, and no padding, being first: 65,000 ms
    // give 1:05.
    std::snprintf(text.data(), text.size(), "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text.data();
}

std::string render_status(std::uint64_t move, std::string_view moves, std::uint64_t rendered_ms,
                          std::uint64_t left_ms) {
  // Move 5 of "255" with 61,000 ms rendered and 3,000 left gives "hanoi: move 5 of 255, 1:01 of
  // sound rendered, 0:03 left". The total comes as text, so a count beyond 64 bits, as 65 discs
  // have, can be shown too.
  return said("move " + std::to_string(move) + " of " + std::string(moves) + ", " + clock_time(rendered_ms) +
              " of sound rendered, " + clock_time(left_ms) + " left");
}

}  // namespace hanoi
