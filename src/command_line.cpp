#include "command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace hanoi {

using namespace request;

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// At most one leading '+', then one or more ASCII digits and nothing else,
// with a value that `Number` holds.
template <typename Number>
std::optional<Number> parse_whole_number(std::string_view argument) {
  if (argument.starts_with('+')) {
    argument.remove_prefix(1);
  }
  if (argument.empty() || !std::ranges::all_of(argument, is_ascii_digit)) {
    return std::nullopt;
  }
  Number number = 0;
  const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), number);
  if (error != std::errc{} || end != argument.data() + argument.size()) {
    return std::nullopt;
  }
  return number;
}

// What the options of a command line say, before it is settled into a
// request.
struct Options {
  bool help = false;
  bool version = false;
  bool list_devices = false;
  bool show = false;
  std::optional<std::string> device;
  std::optional<std::string> render;
  std::optional<std::string> format;
  std::optional<std::string> jobs;
  bool spatial = false;
  bool hrtf = false;
  std::optional<std::string> pace;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> volume;
  bool quiet = false;
  bool verbose = false;
};

using Flag = bool Options::*;
using Value = std::optional<std::string> Options::*;

// One option: its long name, its short letter ('\0' for none), the field it
// sets, and for an option that takes a value, what that value is, as the
// message for a missing one says it.
struct Option {
  const char* name;
  char letter;
  std::variant<Flag, Value> field;
  const char* value = nullptr;
};

constexpr std::array OPTIONS{
    Option{"device", 'd', &Options::device, "the name of an output (hanoi --list-devices lists them)"},
    Option{"list-devices", 'l', &Options::list_devices},
    Option{"render", '\0', &Options::render, "the name of the file to write"},
    Option{"format", '\0', &Options::format,
           "the name of a sound format, as its extension (wav, flac, ogg, au, ...)"},
    Option{"jobs", 'j', &Options::jobs, "the number of threads that mix a render"},
    Option{"show", 's', &Options::show},
    Option{"spatial", '\0', &Options::spatial},
    Option{"hrtf", '\0', &Options::hrtf},
    Option{"pace", 'p', &Options::pace, "the milliseconds that each move takes"},
    Option{"from", '\0', &Options::from, "the number of the move to start at"},
    Option{"to", '\0', &Options::to, "the number of the move to end after"},
    Option{"volume", '\0', &Options::volume, "the level in per cent"},
    Option{"quiet", 'q', &Options::quiet},
    Option{"verbose", 'v', &Options::verbose},
    Option{"help", 'h', &Options::help},
    Option{"version", '\0', &Options::version},
};

bool takes_value(const Option& option) { return std::holds_alternative<Value>(option.field); }

// What getopt_long returns for an option: its letter, or for one without a
// letter a code beyond every letter.
constexpr int FIRST_LONG_ONLY_CODE = 0x100;
int code_of(std::size_t index) {
  return OPTIONS.at(index).letter != '\0' ? OPTIONS.at(index).letter
                                          : FIRST_LONG_ONLY_CODE + static_cast<int>(index);
}

// The option of a code, or none.
const Option* option_of(int code) {
  for (std::size_t index = 0; index < OPTIONS.size(); ++index) {
    if (code_of(index) == code) {
      return &OPTIONS.at(index);
    }
  }
  return nullptr;
}

// getopt_long's short options. The "-" first has every argument come back
// in its place, as an option or as the code 1, so that nothing is permuted
// and POSIXLY_CORRECT does not stop the scan at the disc count.
std::string short_options() {
  std::string letters = "-";
  for (const Option& option : OPTIONS) {
    if (option.letter != '\0') {
      letters += option.letter;
      letters += takes_value(option) ? ":" : "";
    }
  }
  return letters;
}

std::vector<option> long_options() {
  std::vector<option> options;
  for (std::size_t index = 0; index < OPTIONS.size(); ++index) {
    options.push_back({OPTIONS.at(index).name, takes_value(OPTIONS.at(index)) ? required_argument : no_argument,
                       nullptr, code_of(index)});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

std::string long_name(const Option& option) { return std::string("--") + option.name; }

Rejected unknown_option(std::string_view argument) {
  return {quoted_argument(argument), "unknown option " + quoted_argument(argument)};
}

// An option that takes a value, given none or an empty one.
Rejected lacking_value(const Option& option) {
  return {long_name(option), long_name(option) + " needs " + option.value};
}

// "-3", "-0": a disc count with a sign, which getopt_long would read as
// options. A "-" alone is no option to it either.
bool begins_as_negative_number(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-' && is_ascii_digit(argument[1]);
}

// One scan of a command line with getopt_long, over a copy of its argument
// pointers in which an argument that begins as a negative number is handed
// over without its "-", so that getopt_long takes it for no option; the copy
// ends in a null pointer, as main's arguments do. What getopt_long finds is
// read back from the arguments themselves.
class Scan {
 public:
  explicit Scan(std::span<char* const> arguments) : arguments_(arguments) {
    for (char* argument : arguments) {
      scanned_.push_back(begins_as_negative_number(argument) ? argument + 1 : argument);
    }
    scanned_.push_back(nullptr);
  }

  // The next option's code, 1 for an argument that is no option, -1 at the
  // end, '?' for an option that cannot be read.
  int next() {
    // getopt_long moves past a cluster of letters only once it has read its
    // last, so the argument it reads from is the one at optind now (the
    // first, where a scan starts).
    scanning_ = static_cast<std::size_t>(std::max(optind, 1));
    return getopt_long(static_cast<int>(std::min<std::size_t>(arguments_.size(), INT_MAX)), scanned_.data(),
                       letters_.c_str(), options_.data(), nullptr);
  }

  // The value that getopt_long found for an option that takes one, or the
  // argument that is no option, as the user gave it.
  [[nodiscard]] std::string_view found() const {
    const auto last = static_cast<std::size_t>(optind - 1);
    return optarg == scanned_.at(last) ? arguments_[last] : optarg;
  }

  // The argument that the last option came from, whole, as the user gave it.
  [[nodiscard]] std::string_view last_scanned() const { return arguments_[scanning_]; }

  // What is left after "--" ends the options.
  [[nodiscard]] std::span<char* const> rest() const {
    return arguments_.subspan(std::min(static_cast<std::size_t>(optind), arguments_.size()));
  }

 private:
  std::span<char* const> arguments_;
  std::vector<char*> scanned_;
  std::string letters_ = short_options();
  std::vector<option> options_ = long_options();
  std::size_t scanning_ = 1;
};

// The long options whose names begin with the name in `argument`: "--", a
// name cut short, and any "=value".
std::vector<const Option*> options_begun_by(std::string_view argument) {
  std::string_view name = argument.substr(2);
  name = name.substr(0, name.find('='));
  std::vector<const Option*> begun;
  for (const Option& option : OPTIONS) {
    if (std::string_view(option.name).starts_with(name)) {
      begun.push_back(&option);
    }
  }
  return begun;
}

// A long option cut short so far that more than one begins so.
Rejected ambiguous_option(std::string_view argument, const std::vector<const Option*>& candidates) {
  std::string names;
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    names += index == 0 ? "" : index + 1 < candidates.size() ? ", " : " or ";
    names += long_name(*candidates[index]);
  }
  const std::string given = quoted_argument(argument);
  return {given, "ambiguous option " + given + ": it could be " + names};
}

// A long option that getopt_long could not read: unknown, or ambiguous.
Rejected unreadable_long_option(std::string_view argument) {
  if (!argument.starts_with("--")) {
    return unknown_option(argument);
  }
  const auto candidates = options_begun_by(argument);
  return candidates.size() > 1 ? ambiguous_option(argument, candidates) : unknown_option(argument);
}

// A letter that is no option, in the cluster `argument` as typed. One after a
// flag's letter and "=" is the flag given a value, as in "-h=x".
Rejected unknown_letter(char letter, std::string_view argument) {
  const std::string option = "-" + std::string(1, letter);
  if (argument.size() <= 2) {
    return unknown_option(option);
  }
  const std::string given = quoted_argument(argument);
  // The first of the letter is the one: getopt_long stops at an unknown one.
  const std::size_t place = argument.find(letter, 1);
  if (letter == '=' && place != std::string_view::npos && place > 1) {
    return {given, "-" + std::string(1, argument[place - 1]) + " takes no value (" + given + ")"};
  }
  return {given, "unknown option " + quoted_argument(option) + " in " + given};
}

// Why an option that getopt_long could not read was refused: one it does not
// know, a long one that begins more than one, a flag given a value, or a
// value missing.
Rejected unreadable_option(const Scan& scan) {
  // A long option sets no optopt.
  if (optopt == 0) {
    return unreadable_long_option(scan.last_scanned());
  }
  const Option* option = option_of(optopt);
  if (option == nullptr) {
    return unknown_letter(static_cast<char>(optopt), scan.last_scanned());
  }
  if (!takes_value(*option)) {
    const std::string given = quoted_argument(scan.last_scanned());
    return {given, long_name(*option) + " takes no value (" + given + ")"};
  }
  return lacking_value(*option);
}

// Sets what `option`, just scanned, says into `options`; the rejection where
// it cannot be used.
std::optional<Rejected> take(const Option& option, const Scan& scan, Options& options) {
  if (const auto* flag = std::get_if<Flag>(&option.field)) {
    options.*(*flag) = true;
    return std::nullopt;
  }
  std::optional<std::string>& field = options.*std::get<Value>(option.field);
  const std::string_view value = scan.found();
  if (value.empty()) {
    return lacking_value(option);
  }
  if (field) {
    return Rejected{long_name(option), long_name(option) + " is given twice"};
  }
  field = std::string(value);
  return std::nullopt;
}

// A whole number of `argument` as parse_disc_count reads one, within
// `lowest` to `highest`.
template <typename Number>
std::optional<Number> number_within(std::string_view argument, Number lowest, Number highest) {
  const auto number = parse_whole_number<Number>(argument);
  if (!number || *number < lowest || *number > highest) {
    return std::nullopt;
  }
  return number;
}

Rejected invalid_value(std::string_view option, std::string_view what, std::string_view given,
                       std::string_view expected) {
  return {std::string(option),
          "invalid " + std::string(what) + " " + quoted_argument(given) + " for " + std::string(option) +
              ": expected " + std::string(expected)};
}

// The pace that --pace gives, into `pace`; the rejection of a value that
// cannot be used.
std::optional<Rejected> settle_pace(const std::optional<std::string>& argument, Pace& pace) {
  if (!argument) {
    return std::nullopt;
  }
  const auto move_ms = number_within(*argument, FASTEST_MOVE_MS, SLOWEST_MOVE_MS);
  if (!move_ms) {
    return invalid_value("--pace", "pace", *argument,
                         "the milliseconds of a move, from " + std::to_string(FASTEST_MOVE_MS) + " to " +
                             std::to_string(SLOWEST_MOVE_MS));
  }
  pace = Pace{*move_ms};
  return std::nullopt;
}

// The volume that --volume gives, into `volume`, as settle_pace does.
std::optional<Rejected> settle_volume(const std::optional<std::string>& argument, std::uint32_t& volume) {
  if (!argument) {
    return std::nullopt;
  }
  const auto percent = number_within(*argument, std::uint32_t{0}, LOUDEST_VOLUME);
  if (!percent) {
    return invalid_value("--volume", "volume", *argument, "per cent from 0 to " + std::to_string(LOUDEST_VOLUME));
  }
  volume = *percent;
  return std::nullopt;
}

// The move that --from or --to (`option`) names, one of the tower's, into
// `move`, as settle_pace does.
std::optional<Rejected> settle_move(std::string_view option, const std::optional<std::string>& argument,
                                    std::uint32_t discs, std::uint64_t& move) {
  if (!argument) {
    return std::nullopt;
  }
  const std::uint64_t last = number_of_moves(discs);
  if (last == 0) {
    return Rejected{std::string(option),
                    std::string(option) + " names a move, and a tower of " + std::to_string(discs) + " discs has none"};
  }
  const auto number = number_within(*argument, std::uint64_t{1}, last);
  if (!number) {
    return invalid_value(option, "move", *argument, "a move from 1 to " + std::to_string(last));
  }
  move = *number;
  return std::nullopt;
}

// The moves that --from and --to give, into `moves`, as settle_pace does.
std::optional<Rejected> settle_moves(const Options& options, std::uint32_t discs, MoveRange& moves) {
  if (auto rejected = settle_move("--from", options.from, discs, moves.first)) {
    return rejected;
  }
  if (auto rejected = settle_move("--to", options.to, discs, moves.last)) {
    return rejected;
  }
  if (moves.first > moves.last) {
    return Rejected{"--from",
                    "--from " + std::to_string(moves.first) + " comes after --to " + std::to_string(moves.last)};
  }
  return std::nullopt;
}

// The threads that --jobs gives, into `jobs`, as settle_pace does; the
// argument names what is refused.
std::optional<Rejected> settle_jobs(const std::optional<std::string>& argument, std::optional<std::uint32_t>& jobs) {
  if (!argument) {
    return std::nullopt;
  }
  jobs = number_within(*argument, std::uint32_t{1}, MOST_JOBS);
  if (!jobs) {
    Rejected rejected = invalid_value("--jobs", "thread count", *argument,
                                      "a whole number from 1 to " + std::to_string(MOST_JOBS));
    rejected.what = quoted_argument(*argument);
    return rejected;
  }
  return std::nullopt;
}

// The request of a command line whose options could all be read.
Request settle(const Options& options, std::optional<std::string_view> count_argument) {
  if (options.help) {
    return Help{};
  }
  if (options.version) {
    return Version{};
  }
  const Voice voice{options.quiet, options.verbose};
  if (options.list_devices) {
    return ListDevices{voice};
  }
  if (options.device && options.render) {
    return Rejected{"--device", "--device cannot be used with --render: a render plays on no output"};
  }
  if (options.show && options.render) {
    return Rejected{"--show", "--show cannot be used with --render: a render plays nothing to watch"};
  }
  if (options.format && !options.render) {
    return Rejected{"--format", "--format cannot be used without --render: it names the format of a render"};
  }
  if (options.jobs && !options.render) {
    return Rejected{"--jobs", "--jobs cannot be used without --render: a live run plays on one thread"};
  }
  std::optional<std::uint32_t> jobs;
  if (auto rejected = settle_jobs(options.jobs, jobs)) {
    return std::move(*rejected);
  }
  std::uint32_t discs = DEFAULT_DISC_COUNT;
  if (count_argument) {
    const auto count = parse_disc_count(*count_argument);
    if (!count) {
      const std::string given = quoted_argument(*count_argument);
      return Rejected{given, "invalid disc count " + given + ": expected a whole number from 0 to 4294967295"};
    }
    discs = *count;
  }
  Pace pace;
  MoveRange moves;
  std::uint32_t volume = DEFAULT_VOLUME;
  if (auto rejected = settle_pace(options.pace, pace)) {
    return std::move(*rejected);
  }
  if (auto rejected = settle_moves(options, discs, moves)) {
    return std::move(*rejected);
  }
  if (auto rejected = settle_volume(options.volume, volume)) {
    return std::move(*rejected);
  }
  const SoundStage stage{options.spatial, options.hrtf, volume};
  if (options.render) {
    return Render{*options.render, discs, stage, pace, moves, options.format, jobs, voice};
  }
  return Play{discs, options.device, stage, options.show, pace, moves, voice};
}

}  // namespace

Request parse_command_line(std::span<char* const> arguments) {
  // The program's name alone, or not even that: nothing asked.
  if (arguments.size() < 2) {
    return Play{};
  }
  Scan scan(arguments);
  // Every message is the program's own; 0 starts a new scan.
  opterr = 0;
  optind = 0;
  Options options;
  std::optional<std::string_view> count_argument;
  for (int code = scan.next(); code != -1; code = scan.next()) {
    if (code == '?') {
      return unreadable_option(scan);
    }
    if (code == 1) {
      if (!count_argument) {
        count_argument = scan.found();
      }
    } else if (auto rejected = take(*option_of(code), scan, options)) {
      return std::move(*rejected);
    }
  }
  if (!count_argument && !scan.rest().empty()) {
    count_argument = scan.rest().front();
  }
  return settle(options, count_argument);
}

std::optional<std::uint32_t> parse_disc_count(std::string_view argument) {
  return parse_whole_number<std::uint32_t>(argument);
}

std::string quote_argument(std::string_view argument) {
  static constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
  std::string quoted;
  for (const char c : argument) {
    if (c >= ' ' && c <= '~' && c != '\\' && c != '"') {
      quoted += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      quoted += "\\x";
      quoted += HEX_DIGITS[byte >> 4U];
      quoted += HEX_DIGITS[byte & 0xFU];
    }
  }
  return quoted;
}

std::string quoted_argument(std::string_view argument) { return "\"" + quote_argument(argument) + "\""; }

}  // namespace hanoi
