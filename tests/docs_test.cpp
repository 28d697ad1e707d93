// The docs against the program: every text of the program's own that README.md,
// the guide (docs/guide.md) and docs/hanoi.1 quote, found by what it begins
// with (TEXT_KINDS), is what the program really prints in one of the runs of
// PROGRAM_RUNS, or what the run command says (its scripts' `say` lines); and
// every transcript in the README and the guide ("$ hanoi ..." and the lines
// after it) is what that command prints. A
// quote that is not says so at its file and line. The other way round, a
// section of the manual page that the program names is there.
//
// Quotes are read as a reader sees them, whatever the line breaks of the
// source: code spans, "double quotes" and plain code blocks of the README;
// “quotes”, example blocks and no-fill blocks of the manual page. An ellipsis
// (… or ...) and a placeholder (\fIname\fP) stand for any text.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "audio/sound_file.hpp"
#include "pace.hpp"
#include "tones.hpp"
#include "support/fake_openal.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"
#include "support/tone_figures.hpp"
#include "tower_moves.hpp"

namespace hanoi::testing {
namespace {

// Stands for any text in a quote.
constexpr char ANY = '\x01';

struct Quote {
  std::string file;
  unsigned line;
  std::string text;  // whitespace collapsed, ANY for an ellipsis or a placeholder
};

// Text as the reader sees it, each character with the source line it came from.
struct Prose {
  std::string text;
  std::vector<unsigned> lines;

  void add(const std::string& part, unsigned line) {
    text += part;
    lines.insert(lines.end(), part.size(), line);
  }
};

std::string collapsed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!out.empty() && out.back() != ' ') {
        out += ' ';
      }
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string with_ellipses_as_any(std::string text) {
  return replace_all(replace_all(std::move(text), "…", std::string(1, ANY)), "...", std::string(1, ANY));
}

// The spans of `prose` between `open` and `close`, as quotes.
void add_spans(const Prose& prose, const std::string& open, const std::string& close, const std::string& file,
               std::vector<Quote>& quotes) {
  for (std::size_t at = prose.text.find(open); at != std::string::npos; at = prose.text.find(open, at)) {
    const std::size_t start = at + open.size();
    const std::size_t end = prose.text.find(close, start);
    if (end == std::string::npos) {
      return;
    }
    quotes.push_back({file, prose.lines[at], with_ellipses_as_any(collapsed(prose.text.substr(start, end - start)))});
    at = end + close.size();
  }
}

// A "$ COMMAND" line of a README code block and the lines after it.
struct Transcript {
  std::string file;
  unsigned line;
  std::vector<std::string> arguments;  // of `hanoi`
  std::vector<std::string> expected;
};

struct Markdown {
  std::vector<Quote> quotes;
  std::vector<Transcript> transcripts;
};

std::vector<std::string> words_of(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : command + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Code blocks without a language are what a program prints; those with one,
// such as ```sh, are what a reader types.
Markdown read_markdown(const std::string& file) {
  Markdown read;
  Prose code_spans_removed;
  Prose prose;
  const auto lines = split_lines(read_file(file));
  for (unsigned index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (!line.starts_with("```")) {
      prose.add(line + "\n", index + 1);
      continue;
    }
    const bool printed = line == "```";
    std::optional<Transcript> transcript;
    for (++index; index < lines.size() && !lines[index].starts_with("```"); ++index) {
      const std::string& block_line = lines[index];
      if (!printed) {
        continue;
      }
      if (block_line.starts_with("$ ")) {
        if (transcript) {
          read.transcripts.push_back(*transcript);
        }
        auto words = words_of(block_line.substr(2));
        transcript = Transcript{file, index + 1, {words.begin() + 1, words.end()}, {}};
      } else if (transcript) {
        transcript->expected.push_back(block_line);
      } else {
        read.quotes.push_back({file, index + 1, with_ellipses_as_any(collapsed(block_line))});
      }
    }
    if (transcript) {
      read.transcripts.push_back(*transcript);
    }
  }
  add_spans(prose, "`", "`", file, read.quotes);
  // Double quotes outside the code spans.
  for (std::size_t at = 0; at < prose.text.size(); ++at) {
    if (prose.text[at] == '`') {
      at = prose.text.find('`', at + 1);
      if (at == std::string::npos) {
        break;
      }
      continue;
    }
    code_spans_removed.add(std::string(1, prose.text[at]), prose.lines[at]);
  }
  add_spans(code_spans_removed, "\"", "\"", file, read.quotes);
  return read;
}

// One line of troff as text: its escapes resolved, a placeholder in italics
// as ANY.
std::string troff_text(std::string line) {
  static const std::regex PLACEHOLDER(R"(\\fI[^\\]*\\f[PR])");
  line = std::regex_replace(line, PLACEHOLDER, std::string(1, ANY));
  const std::vector<std::pair<std::string, std::string>> escapes{
      {"\\(lq", "“"}, {"\\(rq", "”"}, {"\\(aq", "'"}, {"\\(rs", "\\"}, {"\\(ha", "^"}, {"\\(mu", "×"},
      {"\\(en", "–"}, {"\\(em", "—"}, {"\\(lf", "⌊"}, {"\\(rf", "⌋"}, {"\\[u2026]", "…"}, {"\\fB", ""}, {"\\fI", ""}, {"\\fR", ""},
      {"\\fP", ""}, {"\\-", "-"}, {"\\~", " "}, {"\\ ", " "}, {"\\&", ""}, {"\\|", ""}, {"\\%", ""},
      {"\\e", "\\"}};
  for (const auto& [escape, text] : escapes) {
    line = replace_all(line, escape, text);
  }
  return line;
}

// The text of a font macro's line, such as `.RB \(lq "hanoi 1.0.0" \(rq,`:
// its arguments, quoted or not, joined without a space where the fonts
// alternate.
std::string font_macro_text(const std::string& macro, const std::string& arguments) {
  std::vector<std::string> parts;
  std::string part;
  bool quoted = false;
  for (const char c : arguments + " ") {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!part.empty()) {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += c;
    }
  }
  std::string text;
  for (const std::string& each : parts) {
    text += (text.empty() || macro.size() == 2 ? "" : " ") + each;
  }
  return text;
}

// What a line of the manual page shows as text, its escapes resolved: a font
// macro's arguments, or a line of text; nothing for any other request.
std::optional<std::string> manual_page_line_text(const std::string& line) {
  static const std::regex FONT_MACRO(R"(^\.(B|I|BR|RB|IR|RI|BI|IB|SM) ?(.*)$)");
  std::smatch macro;
  if (std::regex_match(line, macro, FONT_MACRO)) {
    return troff_text(font_macro_text(macro[1], macro[2]));
  }
  if (line.starts_with(".") || line.starts_with("'")) {
    return std::nullopt;
  }
  return troff_text(line);
}

// Example and no-fill blocks line by line; the rest as running text, in which
// the “quotes” are found.
std::vector<Quote> read_manual_page(const std::string& file) {
  std::vector<Quote> quotes;
  Prose prose;
  bool in_block = false;
  const auto lines = split_lines(read_file(file));
  for (unsigned index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (line == ".EX" || line == ".nf") {
      in_block = true;
      continue;
    }
    if (line == ".EE" || line == ".fi") {
      in_block = false;
      continue;
    }
    const std::string text = manual_page_line_text(line).value_or("");
    if (in_block) {
      quotes.push_back({file, index + 1, with_ellipses_as_any(collapsed(text))});
    } else {
      prose.add(text + "\n", index + 1);
    }
  }
  add_spans(prose, "“", "”", file, quotes);
  return quotes;
}

// What a quote's beginning says it is: a text of the program's own. Where the
// text names something that differs from run to run, the rest of it stands
// for any text.
struct TextKind {
  std::regex beginning;
  bool rest_varies;
};

const std::vector<TextKind>& text_kinds() {
  static const std::vector<TextKind> kinds{
      {std::regex("^Found device: "), true},       {std::regex("^Moving disc size "), false},
      {std::regex("^Failed to play sound: "), false}, {std::regex("^MURVO ERROR: "), false},
      {std::regex("^hanoi:( |$)"), false},             {std::regex(R"(^hanoi [0-9]+\.[0-9])"), false},
      {std::regex("^usage: hanoi"), false},        {std::regex("^(unknown option|invalid disc count)"), false},
  };
  return kinds;
}

// The quote as a pattern of the program's texts, or none where it quotes
// nothing of the program's.
std::optional<std::regex> pattern_of(const std::string& quote) {
  for (const TextKind& kind : text_kinds()) {
    std::smatch beginning;
    if (!std::regex_search(quote, beginning, kind.beginning)) {
      continue;
    }
    const std::string text = kind.rest_varies ? beginning.str() + ANY : quote;
    static const std::regex SPECIAL(R"([.^$|()\[\]{}*+?\\])");
    std::string pattern = std::regex_replace(text, SPECIAL, R"(\$&)");
    return std::regex(replace_all(pattern, std::string(1, ANY), ".*"));
  }
  return std::nullopt;
}

// The runs of the program whose texts the docs may quote: on OpenAL Soft's
// null backend, or on the fake OpenAL library with its settings.
struct ProgramRun {
  std::vector<std::string> arguments;
  bool on_fake = false;
  std::map<std::string, std::string> fake_settings{};
  std::string library_folder = FAKE_OPENAL_FOLDER;
  std::optional<std::string> stdout_path{};
};

// In real time: a run waits for the device's clock to move before its first
// move, which the null backend's does in real time, and a run whose sleeps
// ended at once would wait in vain.
ProcessResult run_silently(const std::vector<std::string>& arguments,
                           const std::optional<std::string>& stdout_path = {}) {
  ProcessOptions options;
  options.arguments = arguments;
  options.environment = {{"ALSOFT_DRIVERS", "null"}, {"ALSOFT_CONF", "/dev/null"}};
  options.stdout_path = stdout_path;
  return run_process(HANOI_PROGRAM, options);
}

const std::vector<ProgramRun> PROGRAM_RUNS{
    {.arguments = {"3"}},
    {.arguments = {"4"}},
    {.arguments = {"x"}},
    {.arguments = {"--foo"}},
    {.arguments = {"3", "--rendr", "x.wav"}},
    {.arguments = {"--device"}},
    {.arguments = {"--render"}},
    {.arguments = {"-d", "A", "--device", "B"}},
    {.arguments = {"--help=x"}},
    {.arguments = {"--s"}},
    {.arguments = {"-h=x"}},
    {.arguments = {"-sx"}},
    {.arguments = {"--render", "x.wav", "--device", "No Output"}},
    {.arguments = {"--render", "x.wav", "--show"}},
    {.arguments = {"--device", "Headphonez", "1"}},
    {.arguments = {"--list-devices"}},
    {.arguments = {"--help"}},
    {.arguments = {"--version"}},
    {.arguments = {"1"}, .stdout_path = "/dev/full"},
    {.arguments = {"5"}, .on_fake = true},
    {.arguments = {"2"}, .on_fake = true, .fake_settings = {{"DISCONNECT", "2"}}},
    {.arguments = {"1"}, .on_fake = true, .fake_settings = {{"CLOCK_START", "3:60000"}}},
    {.arguments = {"5"}, .on_fake = true, .fake_settings = {{"CLOCK_STOP", "1000"}}},
    {.arguments = {"2"}, .on_fake = true, .fake_settings = {{"AL_ERROR", "alBufferData:2:0xA003"}}},
    {.arguments = {"2"}, .on_fake = true, .fake_settings = {{"NULL_RESULT", "alcOpenDevice"}}},
    {.arguments = {"2"}, .on_fake = true, .fake_settings = {{"VERSION", "1.0"}}},
    {.arguments = {"2"}, .on_fake = true, .library_folder = FAKE_OPENAL_LACKING_FOLDER},
    {.arguments = {"--hrtf", "2"}, .on_fake = true, .fake_settings = {{"HRTF_STATUS", "5"}}},
    {.arguments = {"--hrtf", "2"}, .on_fake = true, .fake_settings = {{"EXTENSIONS", "ALC_ENUMERATE_ALL_EXT"}}},
};

ProcessResult result_of(const ProgramRun& run) {
  return run.on_fake ? run_on_fake(run.arguments.back(),
                                   {.settings = run.fake_settings,
                                    .library_folder = run.library_folder,
                                    .options = {run.arguments.begin(), run.arguments.end() - 1}})
                           .process
                     : run_silently(run.arguments, run.stdout_path);
}

// Every line the program printed in PROGRAM_RUNS, on either stream. The runs
// go side by side, as those in real time take the length of their moves.
const std::vector<std::string>& program_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::future<ProcessResult>> runs;
    for (const ProgramRun& run : PROGRAM_RUNS) {
      runs.push_back(std::async(std::launch::async, result_of, std::cref(run)));
    }
    std::vector<std::string> all;
    for (auto& run : runs) {
      const ProcessResult result = run.get();
      for (const std::string* stream : {&result.out, &result.err}) {
        const auto lines = split_lines(*stream);
        all.insert(all.end(), lines.begin(), lines.end());
      }
    }
    return all;
  }();
  return texts;
}

// What the run command and the other scripts say, as their `say "..."` lines
// have it, with "hanoi: " before it and any text where a variable is.
const std::vector<std::string>& run_command_texts() {
  static const std::vector<std::string> texts = [] {
    static const std::regex SAY(R"re(\bsay "([^"]*)")re");
    static const std::regex VARIABLE(R"(\$(\{[^}]*\}|\([^)]*\)|[A-Za-z_0-9*@#?]+))");
    std::vector<std::string> all;
    for (const auto& script : std::filesystem::recursive_directory_iterator(SCRIPTS_DIR)) {
      if (!script.is_regular_file()) {
        continue;
      }
      const std::string source = read_file(script.path().string());
      for (auto said = std::sregex_iterator(source.begin(), source.end(), SAY); said != std::sregex_iterator();
           ++said) {
        all.push_back("hanoi: " + std::regex_replace((*said)[1].str(), VARIABLE, std::string(1, ANY)));
      }
    }
    return all;
  }();
  return texts;
}

bool run_command_says(const std::string& quote) {
  return std::ranges::any_of(run_command_texts(), [&](const std::string& text) {
    // A quote with a path or a name where the script has a variable.
    const auto pattern = pattern_of(text);
    return pattern && std::regex_search(quote, *pattern);
  });
}

// The program's texts most like `quote`, to show beside a stale one.
std::string closest_texts(const std::string& quote) {
  const auto distance = [&](const std::string& text) {
    std::vector<std::size_t> row(text.size() + 1);
    for (std::size_t j = 0; j <= text.size(); ++j) {
      row[j] = j;
    }
    for (std::size_t i = 1; i <= quote.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= text.size(); ++j) {
        const std::size_t above = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (quote[i - 1] == text[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    return row[text.size()];
  };
  std::vector<std::string> texts = program_texts();
  std::ranges::sort(texts, {}, distance);
  std::string shown;
  for (std::size_t index = 0; index < std::min<std::size_t>(3, texts.size()); ++index) {
    shown += "\n    " + texts[index];
  }
  return shown;
}

std::string readable(std::string quote) { return replace_all(std::move(quote), std::string(1, ANY), "…"); }

// Each quote at its own file and line, so that a stale one is found at once.
void expect_quotes_what_the_program_prints(const std::vector<Quote>& quotes) {
  for (const Quote& quote : quotes) {
    const auto pattern = pattern_of(quote.text);
    if (!pattern) {
      continue;
    }
    const bool printed = std::ranges::any_of(
        program_texts(), [&](const std::string& text) { return std::regex_search(text, *pattern); });
    if (!printed && !run_command_says(quote.text)) {
      ADD_FAILURE() << quote.file << ":" << quote.line << ": \"" << readable(quote.text)
                    << "\" is not what the program prints; what it prints that is most like it:"
                    << closest_texts(readable(quote.text));
    }
  }
}

void expect_markdown_quotes_what_the_program_prints(const std::string& file) {
  const auto quotes = read_markdown(file).quotes;
  ASSERT_FALSE(quotes.empty()) << "no quotes read from " << file;
  expect_quotes_what_the_program_prints(quotes);
}

TEST(Docs, TheReadmeQuotesWhatTheProgramPrints) { expect_markdown_quotes_what_the_program_prints(README_FILE); }

TEST(Docs, TheGuideQuotesWhatTheProgramPrints) { expect_markdown_quotes_what_the_program_prints(GUIDE_FILE); }

TEST(Docs, TheContributingGuideQuotesWhatTheProgramPrints) {
  expect_markdown_quotes_what_the_program_prints(CONTRIBUTING_FILE);
}

TEST(Docs, TheBenchmarksReadmeQuotesWhatTheProgramPrints) {
  expect_markdown_quotes_what_the_program_prints(BENCH_README_FILE);
}

TEST(Docs, TheManualPageQuotesWhatTheProgramPrints) {
  const auto quotes = read_manual_page(MANUAL_PAGE);
  ASSERT_FALSE(quotes.empty()) << "no quotes read from " << MANUAL_PAGE;
  expect_quotes_what_the_program_prints(quotes);
}

// The other way round: a section of the manual page that the program names,
// as its hint for a missing sound card does, is there by that name.
TEST(Docs, TheManualPageHasTheSectionsThatTheProgramNames) {
  static const std::regex NAMED_SECTION(R"re("([^"]+)" in hanoi\(1\))re");
  std::vector<std::string> headings;
  for (const std::string& line : split_lines(read_file(MANUAL_PAGE))) {
    if (line.starts_with(".SH ") || line.starts_with(".SS ")) {
      headings.push_back(collapsed(replace_all(line.substr(4), "\"", "")));
    }
  }
  for (const std::string& text : program_texts()) {
    for (auto named = std::sregex_iterator(text.begin(), text.end(), NAMED_SECTION);
         named != std::sregex_iterator(); ++named) {
      const std::string section = (*named)[1];
      EXPECT_NE(std::ranges::find(headings, section), headings.end())
          << "the program names the section \"" << section << "\" of " << MANUAL_PAGE << ", which has none by that name: "
          << text;
    }
  }
}

// Line by line, the device's name excepted, since it is the machine's.
void expect_transcripts_are_what_the_program_prints(const std::string& file) {
  for (const Transcript& transcript : read_markdown(file).transcripts) {
    const auto result = run_silently(transcript.arguments);
    auto printed = split_lines(result.out);
    const auto errors = split_lines(result.err);
    printed.insert(printed.end(), errors.begin(), errors.end());
    const std::string where = transcript.file + ":" + std::to_string(transcript.line);
    if (transcript.expected.size() != printed.size()) {
      ADD_FAILURE() << where << ": " << transcript.expected.size() << " lines where the program printed "
                    << printed.size() << ":\n" << result.out << result.err;
      continue;
    }
    for (std::size_t index = 0; index < printed.size(); ++index) {
      const std::string& expected = transcript.expected[index];
      const auto pattern = pattern_of(expected);
      EXPECT_TRUE(pattern ? std::regex_match(printed[index], *pattern) : printed[index] == expected)
          << transcript.file << ":" << transcript.line + 1 + index << ": \"" << expected
          << "\" where the program prints \"" << printed[index] << "\"";
    }
  }
}

TEST(Docs, TheReadmeTranscriptsAreWhatTheProgramPrints) { expect_transcripts_are_what_the_program_prints(README_FILE); }

TEST(Docs, TheGuidesTranscriptsAreWhatTheProgramPrints) { expect_transcripts_are_what_the_program_prints(GUIDE_FILE); }

// A figure of the pace as the docs state it, in a phrase of its own: a
// regular expression with a group for each figure, and what each must read
// for the pace that pace.hpp sets and the rates make of it.
struct PaceFigure {
  std::string phrase;
  std::vector<std::string> figures;
};

std::string rounded(double value, int decimals) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  return text.data();
}

const std::vector<PaceFigure>& pace_figures() {
  const std::string tone = std::to_string(TONE_MS);
  const std::string gap = std::to_string(GAP_MS);
  const std::string move = std::to_string(MOVE_MS);
  const std::string samples = std::to_string(TONE_SAMPLES);
  const std::string sounding = rounded(TONE_SECONDS * 1e3, 1);
  // A run of n discs makes 2^n - 1 moves; the sound of its moves, as a
  // 16-bit stereo file of the render holds it.
  const auto run_seconds = [](std::uint32_t discs) { return static_cast<double>(number_of_moves(discs)) * MOVE_SECONDS; };
  const auto file_bytes = [](std::uint64_t moves) { return static_cast<double>(sixteen_bit_stereo_bytes(moves)); };
  static const std::vector<PaceFigure> figures{
      {R"((\d+) ms of samples)", {tone}},
      {R"(([\d,]+) of them)", {samples}},
      {R"(lasts (\d+\.\d) ms)", {sounding}},
      {R"(tones of (\d+\.\d) ms)", {sounding}},
      {R"(waits (\d+) ms for the tone)", {tone}},
      {R"(a gap of (\d+) ms \(a third of (\d+)\))", {gap, tone}},
      {R"(then (\d+) ms more before the next move)", {gap}},
      {R"(move (?:comes )?every (\d+) ms)", {move}},
      {R"(about (\d+) ms of silence between)", {rounded(MOVE_SECONDS * 1e3 - TONE_SECONDS * 1e3, 0)}},
      {R"((\d+) ms after the one before)", {move}},
      {R"(A move takes about (\d+) ms)", {move}},
      {R"(2\^n × ([\d.]+) s)", {rounded(MOVE_SECONDS, 3)}},
      {R"(([\d.]+) s for 3 discs)", {rounded(run_seconds(3), 1)}},
      {R"((\d+) (?:seconds for 8 discs|s for the default of 8|s of sound))", {rounded(run_seconds(8), 0)}},
      {R"((\d+) minutes for 15)", {rounded(run_seconds(15) / 60.0, 0)}},
      {R"((\d+) hours for 20)", {rounded(run_seconds(20) / 3'600.0, 0)}},
      {R"(⌊(\d+)[·×])", {move}},
      {R"(about (\d+) kB per move, (\d+\.\d) MB for the default 8 discs)",
       {rounded(file_bytes(1) / 1e3, 0), rounded(file_bytes(number_of_moves(8)) / 1e6, 1)}},
      {R"(sleeps (\d+) ms (?:and then |and )(\d+) ms)", {tone, gap}},
      {R"(sleeps (\d+) ms while the tone plays and (\d+) ms for the gap)", {tone, gap}},
      {R"(the ([\d,]+) samples of its (\d+) ms tone)", {samples, tone}},
      {R"(the tone's ([\d,]+) samples)", {samples}},
      {R"(the (\d+) ms of sleeping)", {move}},
      {R"((\d+) ms of tone and gap)", {move}},
      {R"(moves of (\d+) ms)", {move}},
      {R"(rather than the (\d+) of the default pace)", {move}},
      {R"(move 12 of 31, (\d+) ms a move)", {move}},
      {R"(it has at the default pace, (\d+) of (\d+),)", {tone, move}},
      {R"(At 50 a move is a tone of (\d+) samples and (\d+) ms more; at 1000, a tone of (\d+) samples and (\d+) ms more)",
       {std::to_string(tone_sample_count(Pace{50})), std::to_string(50 - Pace{50}.tone_ms()),
        std::to_string(tone_sample_count(Pace{1'000})), std::to_string(1'000 - Pace{1'000}.tone_ms())}},
  };
  return figures;
}

// A doc as a reader sees it, for the figures it states: its lines, markup and
// all, each with its whitespace collapsed; the manual page's as text.
struct DocText {
  std::string file;
  Prose prose;
};

DocText markdown_text(const std::string& file) {
  DocText doc{file, {}};
  const auto lines = split_lines(read_file(file));
  for (unsigned index = 0; index < lines.size(); ++index) {
    doc.prose.add(collapsed(lines[index]) + " ", index + 1);
  }
  return doc;
}

DocText manual_page_text(const std::string& file) {
  DocText doc{file, {}};
  const auto lines = split_lines(read_file(file));
  for (unsigned index = 0; index < lines.size(); ++index) {
    if (const auto text = manual_page_line_text(lines[index])) {
      doc.prose.add(collapsed(*text) + " ", index + 1);
    }
  }
  return doc;
}

std::string without_separators(std::string figure) {
  std::erase(figure, ',');
  return figure;
}

// The README's, the guide's, the manual page's, the contributing guide's and
// the benchmarks' figures of the pace, each where it is stated, are those that
// pace.hpp gives: a doc that still says 125 ms after the tone's length
// changed fails at its line. Every phrase is found in some doc, so that one
// reworded there is reworded here too.
TEST(Docs, StateThePaceThatPaceHppSets) {
  const std::vector<DocText> docs{markdown_text(README_FILE), markdown_text(GUIDE_FILE), manual_page_text(MANUAL_PAGE),
                                  markdown_text(CONTRIBUTING_FILE), markdown_text(BENCH_README_FILE)};
  for (const PaceFigure& figure : pace_figures()) {
    const std::regex phrase(figure.phrase);
    bool stated = false;
    for (const DocText& doc : docs) {
      const std::string& text = doc.prose.text;
      for (auto found = std::sregex_iterator(text.begin(), text.end(), phrase); found != std::sregex_iterator();
           ++found) {
        stated = true;
        const auto at = static_cast<std::size_t>(found->position(0));
        for (std::size_t group = 1; group < found->size(); ++group) {
          EXPECT_EQ(without_separators((*found)[group]), figure.figures.at(group - 1))
              << doc.file << ":" << doc.prose.lines.at(at) << ": \"" << found->str()
              << "\" is not the pace that pace.hpp sets";
        }
      }
    }
    EXPECT_TRUE(stated) << "no doc states the pace as /" << figure.phrase << "/ any more";
  }
}


// What the docs say is refused when given twice is what the command line
// refuses: a value, that of --device or of --render. An option without one,
// such as --spatial, may come twice: a doc that says any option is refused
// twice fails at its line.
TEST(Docs, RefuseTwiceOnlyAValue) {
  static const std::regex GIVEN_TWICE(R"(given twice)");
  static const std::regex OF_A_VALUE(
      R"((a value (that )?is|`?--(device|render)`? is|`?--device`? or `?--render`? lacks its value or is) $)");
  const std::vector<DocText> docs{markdown_text(README_FILE), manual_page_text(MANUAL_PAGE)};
  for (const DocText& doc : docs) {
    const std::string& text = doc.prose.text;
    for (auto found = std::sregex_iterator(text.begin(), text.end(), GIVEN_TWICE); found != std::sregex_iterator();
         ++found) {
      const auto at = static_cast<std::size_t>(found->position(0));
      const std::string before = text.substr(at - std::min<std::size_t>(at, 60), std::min<std::size_t>(at, 60));
      EXPECT_TRUE(std::regex_search(before, OF_A_VALUE))
          << doc.file << ":" << doc.prose.lines.at(at) << ": \"…" << before << "given twice\" refuses more than "
          << "a value given twice, which is all that the command line refuses";
    }
  }
}

}  // namespace
}  // namespace hanoi::testing
