// The program's own words: its help, its usage line, and every report it
// makes on standard error, each there after the program's name, "hanoi: ".
// What OpenAL and the move generator print on standard output is theirs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hanoi {

// Writes "hanoi: ", `line` and a line feed to standard error, at once.
void say(std::string_view line);

// `text` after the program's name, as say() writes it, for a line that is
// redrawn in place rather than said once.
[[nodiscard]] std::string said(std::string_view text);

// What --help prints on standard output.
[[nodiscard]] std::string_view help_text();

// The usage line that follows a command line that cannot be used.
void say_usage();

// A command line that cannot be used: why, as the command line's parse
// says it, and the usage after it.
void report_rejected(std::string_view why);

// Why standard output could not be written: the system's error number.
void report_unwritable_output(int error);

// What there is to try after an audio output that could not be opened or
// its outputs listed.
enum class AudioHint : std::uint8_t {
  None,
  InstallOpenAl,  // the OpenAL library could not be loaded
  NoDevice,       // no output device could be opened
};

// Why the audio output could not be opened, as the audio layer describes
// it, with what to try.
void report_audio_failure(std::string_view reason, AudioHint hint);
// An output asked for by name that did not open: its name as it was given,
// whether OpenAL lists it, and the names it lists, which can be asked for.
void report_unopened_output(const std::string& name, bool listed, const std::vector<std::string>& names);

// Why the outputs could not be listed; and, after the list of
// --list-devices, that there is none, or which of them is the default.
void report_listing_failure(std::string_view reason, AudioHint hint);
void report_no_outputs();
void report_default_output(std::string_view name);

// That the output mixes without the HRTF that --hrtf asked for, and the run
// goes on: the status that OpenAL reports for it, by its name, or none where
// the output offers no HRTF at all.
void report_no_hrtf(const std::optional<std::string>& status);

// Why the sound file `path` could not be rendered into, as the audio layer
// describes it, and how to install OpenAL where it could not be loaded.
void report_render_failure(const std::string& path, std::string_view reason, bool openal_missing);
// Why the sound file `path` could not be made, written or finished.
void report_file_failure(const std::string& path, std::string_view reason);
// The same for a full file system: the room that the file needed at least,
// and what its file system had free, where the system said.
void report_full_file(const std::string& path, std::string_view reason, std::uint64_t needed_bytes,
                      std::optional<std::uint64_t> free_bytes);
void report_failed_tone_in_file(const std::string& path);
void report_unwritable_format(const std::string& path, const std::vector<std::string>& extensions);
void report_unknown_format_name(const std::string& name, const std::vector<std::string>& names);
void report_unstreamable_format(const std::string& path, const std::string& name,
                                const std::vector<std::string>& names);
void report_render_into_folder(const std::string& path);
void report_render_into_no_file(const std::string& path);
void report_no_room(const std::string& path, std::uint64_t needed_bytes, std::uint64_t free_bytes);
void report_missing_sound_library(std::string_view reason);

// Why a live run has not made its first move yet, once it has waited long
// for its output to start playing; and that it goes on without it after
// `waited`.
void report_long_start_wait();
void report_start_given_up(std::chrono::seconds waited);

// That a live run's output stopped playing in the middle of it: its clock
// stood still for `still`.
void report_output_stopped(std::chrono::seconds still);

// Why the terminal view could not be drawn: the system's text.
void report_unwritable_terminal(std::string_view reason);

// Something the program did not foresee, as the exception says it.
void report_unforeseen(std::string_view what);

// A time as H:MM:SS, or M:SS below an hour, as the status line and the
// terminal view state it.
[[nodiscard]] std::string clock_time(std::uint64_t milliseconds);

// A render's status line: the move whose tone has begun out of `moves`, the
// sound time rendered and the time left.
[[nodiscard]] std::string render_status(std::uint64_t move, std::string_view moves, std::uint64_t rendered_ms,
                                        std::uint64_t left_ms);

// What the platform's words add: how to install the libraries the program
// loads, which differs from one system to another.
[[nodiscard]] std::string_view openal_install_hint();
[[nodiscard]] std::string_view sound_library_install_hint();

}  // namespace hanoi
