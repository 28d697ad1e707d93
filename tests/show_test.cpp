// The program with --show on a real pseudo-terminal, read through a terminal
// emulator (tools/frames_seen.py and tools/screen_of.py, on pyte): on
// OpenAL Soft's null backend, each move's frame shows the pegs after it, a
// pause holds the counter, a resize redraws at the new size, and every end
// leaves the terminal as it was, on the normal screen with the cursor shown
// and the modes restored; on the fake OpenAL, a failed tone and audio that
// cannot be set up do too. Where standard output is no terminal for
// drawing, the run prints its lines as a run without --show does.
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "frame_marks.hpp"
#include "pace.hpp"
#include "support/fake_openal.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/pseudo_terminal.hpp"
#include "support/scratch_folder.hpp"
#include "view/frame.hpp"
#include "view/peg_state.hpp"

namespace hanoi::testing {
namespace {

using namespace std::chrono_literals;

WindowSize window_of(TerminalSize size) { return {.columns = size.columns, .rows = size.rows}; }

// What the frames of a run show besides its pegs: their style, the keys,
// where the keys are read, and the pace.
struct FrameLook {
  FrameStyle style{};
  KeysShown keys = KeysShown::Hint;
  Pace pace{};
};

// The frame of a tower of `discs` after `moves` moves, as frames_seen.py
// looks for it: every row but that of the times, which the run's clock
// sets, in text and in marks.
std::string expected_frame(std::uint32_t discs, std::uint64_t moves, TerminalSize size, const FrameLook& look) {
  const RunTimes times{.pace = std::chrono::milliseconds(look.pace.move_ms)};
  const Frame frame = draw_frame(PegState(discs, moves), times, window_of(size), look.style, look.keys);
  return "frame " + std::to_string(moves) + "@" + size_text(size) + " " + size_text(size) + "\n" +
         rows_and_marks(frame, [](const std::string& row) { return row.contains(" gone,"); });
}

// What the terminal showed as the run went, read through the emulator.
struct Seen {
  std::vector<std::string> frames;  // "K@COLUMNSxROWS", as first shown
  std::vector<std::string> last_screen;
  bool cursor_shown = false;
  bool normal_screen = false;
};

// The bytes that the program wrote, in pieces each written at one size of
// the window, fed to the emulator one after the other; `frames` are those
// to look for.
Seen seen_on(const std::vector<std::pair<TerminalSize, std::string>>& pieces, const std::string& frames) {
  const ScratchFolder folder;
  folder.write("frames", frames);
  ProcessOptions options{.arguments = {FRAMES_SEEN, folder.file("frames")}};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    folder.write("piece-" + std::to_string(i), pieces[i].second);
    options.arguments.push_back(written_at(pieces[i].first, folder.file("piece-" + std::to_string(i))));
  }
  const ProcessResult result = run_process(PYTHON, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  Seen seen;
  const auto lines = split_lines(result.out);
  auto line = lines.begin();
  for (; line != lines.end() && line->starts_with("seen "); ++line) {
    seen.frames.push_back(line->substr(5));
  }
  const TerminalSize last = pieces.back().first;
  if (lines.end() - line < 2 + 2 * last.rows + 2) {
    ADD_FAILURE() << "frames_seen.py said too little:\n" << result.out;
    return seen;
  }
  seen.last_screen.assign(line + 2, line + 2 + last.rows);
  line += 2 + 2 * last.rows;
  seen.cursor_shown = *line++ == "cursor shown";
  seen.normal_screen = *line == "normal screen";
  return seen;
}

// The rows of the screen that hold text, without the blanks after it.
std::vector<std::string> text_of(const std::vector<std::string>& screen) {
  std::vector<std::string> rows;
  for (std::string row : screen) {
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) {
      rows.push_back(row);
    }
  }
  return rows;
}

// The program with --show on a pseudo-terminal of `size`.
class ShowOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string_view(PYTHON).empty()) {
      HANOI_LEAVE_OUT_MISSING("the --show tests on a terminal emulator", "python3-pyte not found");
    }
  }

  void start_on_null_backend(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {},
                             const TerminalStreams& streams = {}) {
    environment.insert(NULL_BACKEND.begin(), NULL_BACKEND.end());
    terminal.start(HANOI_PROGRAM, {.arguments = std::move(arguments), .environment = std::move(environment)}, streams);
  }

  void start_on_fake(const std::string& discs, FakeOptions fake) {
    fake.options.insert(fake.options.begin(), "--show");
    terminal.start(HANOI_PROGRAM, fake_run_options(discs, fake, folder.file("calls.log")));
  }

  // Resizes the window, between what the program wrote so far and what it
  // writes from now on.
  void resize(TerminalSize size) {
    sizes.emplace_back(terminal.output().size(), size);
    terminal.resize(size);
  }

  // What the program wrote so far, in pieces each at one size of the window.
  [[nodiscard]] std::vector<std::pair<TerminalSize, std::string>> written() const {
    std::vector<std::pair<TerminalSize, std::string>> pieces;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const std::size_t start = sizes[i].first;
      const std::size_t end = i + 1 < sizes.size() ? sizes[i + 1].first : terminal.output().size();
      pieces.emplace_back(sizes[i].second, terminal.output().substr(start, end - start));
    }
    return pieces;
  }

  // What the emulator showed of everything written so far, the frames of
  // `discs` before and after the moves `range`, as they look, at the sizes
  // the window had looked for in it.
  Seen seen(std::uint32_t discs, const FrameLook& look = {}, MoveRange range = {}) {
    std::string frames;
    for (const auto& [unused, size] : sizes) {
      for (std::uint64_t moves = range.made_before(); moves <= std::min(range.last, number_of_moves(discs));
           ++moves) {
        frames += expected_frame(discs, moves, size, look);
      }
    }
    return seen_on(written(), frames);
  }

  // The counter of the frame on the screen now.
  std::optional<std::uint64_t> move_shown() {
    static const std::regex COUNTER(R"(move ([0-9]+) of)");
    const Seen now = seen_on(written(), "");
    for (const std::string& row : now.last_screen) {
      std::smatch counter;
      if (std::regex_search(row, counter, COUNTER)) {
        return std::stoull(counter[1]);
      }
    }
    return std::nullopt;
  }

  bool screen_shows(const std::string& text) {
    const Seen now = seen_on(written(), "");
    return std::ranges::any_of(now.last_screen, [&](const std::string& row) { return row.contains(text); });
  }

  // Waits until the frame of move `moves` or a later one is on the screen.
  bool wait_for_move(std::uint64_t moves) {
    return terminal.read_until([&] {
      const auto shown = move_shown();
      return shown && *shown >= moves;
    });
  }

  // Waits for the end of the run, which is to be an exit with `status`.
  void expect_exit(int status) {
    const auto ended = terminal.wait_for_end();
    ASSERT_TRUE(ended) << "still running past the hang guard";
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == status) << "raw status " << *ended;
  }

  // Waits for the end of the run, which is to be by `signal`.
  void expect_ended_by(int signal) {
    const auto ended = terminal.wait_for_end();
    ASSERT_TRUE(ended) << "still running past the hang guard";
    EXPECT_TRUE(WIFSIGNALED(*ended) && WTERMSIG(*ended) == signal) << "raw status " << *ended;
  }

  // The terminal as it was: the alternate screen left, the cursor shown and
  // the modes restored.
  void expect_terminal_as_it_was(const Seen& seen) {
    EXPECT_TRUE(seen.normal_screen);
    EXPECT_TRUE(seen.cursor_shown);
    expect_modes_as_before(terminal.modes(), before);
  }

  PseudoTerminal terminal{{80, 24}};
  // Where in the output the window took each size.
  std::vector<std::pair<std::size_t, TerminalSize>> sizes{{0, {80, 24}}};
  ScratchFolder folder;
  termios before = terminal.modes();
};

std::vector<std::string> all_frames(std::uint32_t discs, TerminalSize size) {
  std::vector<std::string> frames;
  for (std::uint64_t moves = 0; moves <= number_of_moves(discs); ++moves) {
    frames.push_back(std::to_string(moves) + "@" + size_text(size));
  }
  return frames;
}

struct FramesCase {
  const char* name;
  std::uint32_t discs;
  std::map<std::string, std::string> environment;
  FrameStyle style;
};

void PrintTo(const FramesCase& frames, std::ostream* out) { *out << frames.name; }

class ShowEachMove : public ShowOnATerminal, public ::testing::WithParamInterface<FramesCase> {};

// Every move's frame is on the screen at some moment, in the order of the
// moves, with the moved disc and its pegs marked; then the terminal is as it
// was, showing the device lines alone, since the moves were in the frames.
TEST_P(ShowEachMove, ShowsTheFrameOfEveryMoveAndGivesTheTerminalBack) {
  const FramesCase& run = GetParam();
  start_on_null_backend({"--show", std::to_string(run.discs)}, run.environment);
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  const Seen seen = this->seen(run.discs, {.style = run.style});
  EXPECT_EQ(seen.frames, all_frames(run.discs, {80, 24}));
  expect_terminal_as_it_was(seen);
  const auto rows = text_of(seen.last_screen);
  ASSERT_EQ(rows.size(), 1U) << terminal.output();
  EXPECT_TRUE(rows.front().starts_with("Found device: ")) << rows.front();
}

INSTANTIATE_TEST_SUITE_P(
    Show, ShowEachMove,
    ::testing::Values(FramesCase{"ThreeDiscs", 3, {}, {}}, FramesCase{"SixDiscs", 6, {}, {}},
                      FramesCase{"ThreeDiscsWithoutColour", 3, {{"NO_COLOR", "1"}}, {.utf8 = true, .colour = false}},
                      FramesCase{"ThreeDiscsWithoutUtf8", 3, {{"LC_ALL", "C"}}, {.utf8 = false, .colour = true}}),
    [](const auto& test) { return std::string(test.param.name); });

// Under NO_COLOR no byte sets a colour: every attribute the frames set is
// the plain one.
TEST_F(ShowOnATerminal, WithNoColorSetsNoColour) {
  start_on_null_backend({"--show", "2"}, {{"NO_COLOR", "1"}});
  ASSERT_TRUE(terminal.wait_for_end());
  static const std::regex ATTRIBUTES("\x1b\\[([0-9;]*)m");
  const std::string& output = terminal.output();
  std::size_t attributes = 0;
  for (auto set = std::sregex_iterator(output.begin(), output.end(), ATTRIBUTES); set != std::sregex_iterator();
       ++set, ++attributes) {
    EXPECT_EQ((*set)[1], "0");
  }
  EXPECT_GT(attributes, 0U);
}

// A resize mid-run draws the frame whole at the new size, and every move's
// frame after it at that size.
TEST_F(ShowOnATerminal, RedrawsAtTheNewSizeOfTheWindow) {
  start_on_null_backend({"--show", "6"});
  ASSERT_TRUE(wait_for_move(20));
  resize({60, 18});
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  const Seen seen = this->seen(6);
  std::vector<std::uint64_t> moves;
  bool resized = false;
  for (const std::string& frame : seen.frames) {
    moves.push_back(std::stoull(frame));
    const bool at_new_size = frame.ends_with("@60x18");
    EXPECT_TRUE(at_new_size || !resized) << frame << " after the resize";
    resized = resized || at_new_size;
  }
  EXPECT_TRUE(resized);
  EXPECT_TRUE(std::ranges::is_sorted(moves));
  EXPECT_EQ(seen.frames.back(), "63@60x18");
  EXPECT_GE(moves.size(), 64U) << "a move's frame is missing";
  expect_terminal_as_it_was(seen);
}

// A window as large as a terminal can say: the frames are drawn in its top
// left part, every move's, and the run ends as in any window.
TEST_F(ShowOnATerminal, DrawsInTheTopLeftPartOfAHugeWindow) {
  terminal.resize({65535, 65535});
  start_on_null_backend({"--show", "3"});
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  const TerminalSize part{LARGEST_FRAME.columns, LARGEST_FRAME.rows};
  std::string frames;
  for (std::uint64_t moves = 0; moves <= number_of_moves(3); ++moves) {
    frames += expected_frame(3, moves, part, {});
  }
  const Seen seen = seen_on({{part, terminal.output()}}, frames);
  EXPECT_EQ(seen.frames, all_frames(3, part));
  expect_terminal_as_it_was(seen);
}

// The terminal put back into its line-at-a-time modes while the view reads
// its keys, as a Ctrl-Z and fg that race the view for it do: the view waits
// for a key that is there before it reads one, and the run ends as ever.
TEST_F(ShowOnATerminal, ReadsOnlyKeysThatAreThereWhateverTheTerminalsModes) {
  start_on_null_backend({"--show", "3"});
  ASSERT_TRUE(wait_for_move(1));
  termios line_at_a_time = terminal.modes();
  line_at_a_time.c_lflag |= ICANON | ECHO;
  terminal.set_modes(line_at_a_time);
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
}

// Space holds the run after the tone that plays: the counter stays for a
// second, a resize meanwhile is drawn at once, and space again goes on.
TEST_F(ShowOnATerminal, SpacePausesAndGoesOn) {
  start_on_null_backend({"--show", "4"});
  ASSERT_TRUE(wait_for_move(3));
  EXPECT_TRUE(keys_taken(terminal.modes()));
  terminal.type(" ");
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows("left, paused"); }));
  terminal.read_for(200ms);
  const auto held_at = move_shown();
  ASSERT_TRUE(held_at);
  terminal.read_for(1s);
  EXPECT_EQ(move_shown(), held_at);
  resize({60, 18});
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows("left, paused"); }));
  EXPECT_EQ(move_shown(), held_at);
  terminal.type(" ");
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  const Seen seen = this->seen(4);
  const std::string held = std::to_string(*held_at);
  EXPECT_NE(std::ranges::find(seen.frames, held + "@60x18"), seen.frames.end()) << "not redrawn while paused";
  EXPECT_EQ(seen.frames.back(), "15@60x18");
  expect_terminal_as_it_was(seen);
}

// Without the terminal on standard input the view draws all the same, and
// reads no key: the terminal keeps its lines, and only what is typed is not
// echoed onto the frames.
TEST_F(ShowOnATerminal, DrawsWithoutKeysWhereStandardInputIsNoTerminal) {
  start_on_null_backend({"--show", "3"}, {}, {.input_elsewhere = true});
  ASSERT_TRUE(wait_for_move(1));
  EXPECT_NE(terminal.modes().c_lflag & ICANON, 0U);
  EXPECT_EQ(terminal.modes().c_lflag & ECHO, 0U);
  terminal.type("q");
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  const Seen seen = this->seen(3, {.keys = KeysShown::None});
  EXPECT_EQ(seen.frames, all_frames(3, {80, 24}));
  expect_terminal_as_it_was(seen);
}

// Ctrl-S at once holds back every frame after it; the run still ends after
// its last move, with the terminal given back and its output going again.
TEST_F(ShowOnATerminal, EndsOnATerminalStoppedFromTheStart) {
  start_on_null_backend({"--show", "3"});
  ASSERT_TRUE(terminal.read_until([&] { return terminal.output().contains(ENTER_SCREEN); }));
  terminal.type("\x13");
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  expect_terminal_as_it_was(this->seen(3));
  EXPECT_TRUE(terminal.output().ends_with(LEAVE_SCREEN));
}

struct EndCase {
  const char* name;
  std::string keys;  // typed one after the other, 100 ms apart
  int signal;        // sent after them, if any
  int ended_by;      // the signal that ends the run
};

void PrintTo(const EndCase& end, std::ostream* out) { *out << end.name; }

class ShowEnds : public ShowOnATerminal, public ::testing::WithParamInterface<EndCase> {};

// However the run is stopped, and whatever the terminal holds back, it ends
// by its signal with the terminal as it was.
TEST_P(ShowEnds, ByASignalLeavesTheTerminalAsItWas) {
  const EndCase& end = GetParam();
  start_on_null_backend({"--show", "5"});
  ASSERT_TRUE(wait_for_move(2));
  for (const char key : end.keys) {
    terminal.type(std::string(1, key));
    terminal.read_for(100ms);
  }
  if (end.signal != 0) {
    terminal.send(end.signal);
  }
  ASSERT_NO_FATAL_FAILURE(expect_ended_by(end.ended_by));
  const Seen seen = this->seen(5);
  expect_terminal_as_it_was(seen);
  // No sequence after those that give the terminal back; under qemu-user,
  // the emulator's own line on a signal that dumps core.
  const std::string& output = terminal.output();
  const std::size_t given_back = output.rfind(LEAVE_SCREEN);
  ASSERT_NE(given_back, std::string::npos);
  EXPECT_EQ(output.find('\x1b', given_back + LEAVE_SCREEN.size()), std::string::npos) << output.substr(given_back);
}

INSTANTIATE_TEST_SUITE_P(
    Show, ShowEnds,
    ::testing::Values(EndCase{"CtrlC", "\x03", 0, SIGINT}, EndCase{"CtrlCAfterAPaceKey", "+\x03", 0, SIGINT},
                      EndCase{"Sigterm", "", SIGTERM, SIGTERM}, EndCase{"Sighup", "", SIGHUP, SIGHUP},
                      EndCase{"CtrlCOnAStoppedTerminal", "\x13\x03", 0, SIGINT},
                      EndCase{"SigtermOnAStoppedTerminal", "\x13", SIGTERM, SIGTERM},
                      EndCase{"CtrlCWhilePaused", " \x03", 0, SIGINT},
                      EndCase{"CtrlBackslash", "\x1c", 0, SIGQUIT},
                      EndCase{"CtrlBackslashOnAStoppedTerminal", "\x13\x1c", 0, SIGQUIT}),
    [](const auto& test) { return std::string(test.param.name); });

struct QuitCase {
  const char* name;
  std::string keys;  // typed one after the other, 100 ms apart
};

void PrintTo(const QuitCase& quit, std::ostream* out) { *out << quit.name; }

class ShowQuits : public ShowOnATerminal, public ::testing::WithParamInterface<QuitCase> {};

// q is the user's choice, as in less, htop and mpv: the run ends at once
// with status 0, not by a signal, with the terminal as it was.
TEST_P(ShowQuits, WithStatusZeroAndTheTerminalAsItWas) {
  start_on_null_backend({"--show", "--pace", "2000", "5"});
  ASSERT_TRUE(wait_for_move(1));
  for (const char key : GetParam().keys) {
    terminal.type(std::string(1, key));
    terminal.read_for(100ms);
  }
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  const Seen seen = this->seen(5, {.pace = {2'000}});
  expect_terminal_as_it_was(seen);
  EXPECT_TRUE(terminal.output().ends_with(LEAVE_SCREEN));
}

INSTANTIATE_TEST_SUITE_P(Show, ShowQuits,
                         ::testing::Values(QuitCase{"SmallQ", "q"}, QuitCase{"CapitalQ", "Q"},
                                           QuitCase{"WhilePaused", " q"}, QuitCase{"AfterAPaceKey", "-q"}),
                         [](const auto& test) { return std::string(test.param.name); });

// + and ] make the pace a step faster, - and [ a step slower, within its
// bounds, and the frame says so at once.
TEST_F(ShowOnATerminal, PaceKeysChangeThePaceThatTheFrameStates) {
  start_on_null_backend({"--show", "-p", "1000", "6"});
  ASSERT_TRUE(wait_for_move(1));
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows("1,000 ms a move"); }));
  terminal.type("+");
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows(" 800 ms a move"); }));
  terminal.type("]");
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows(" 640 ms a move"); }));
  terminal.type("-");
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows(" 800 ms a move"); }));
  terminal.type("[");
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows("1,000 ms a move"); }));
  terminal.type("q");
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
}

// . plays one move while paused, and the run stays paused after it.
TEST_F(ShowOnATerminal, DotPlaysOneMoveWhilePaused) {
  start_on_null_backend({"--show", "--pace", "100", "5"});
  ASSERT_TRUE(wait_for_move(2));
  terminal.type(" ");
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows("left, paused"); }));
  terminal.read_for(300ms);
  const auto held_at = move_shown();
  ASSERT_TRUE(held_at);
  terminal.type(".");
  ASSERT_TRUE(wait_for_move(*held_at + 1));
  terminal.read_for(500ms);
  EXPECT_EQ(move_shown(), *held_at + 1);
  EXPECT_TRUE(screen_shows("left, paused"));
  terminal.type(" ");
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
}

// ? shows every key with what it does, and again hides them; the frame
// shows a line of them meanwhile.
TEST_F(ShowOnATerminal, QuestionMarkShowsTheKeys) {
  start_on_null_backend({"--show", "--pace", "1000", "5"});
  ASSERT_TRUE(wait_for_move(1));
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows("? keys  q quit"); }));
  EXPECT_FALSE(screen_shows("one move, paused"));
  terminal.type("?");
  ASSERT_TRUE(terminal.read_until([&] { return screen_shows("one move, paused"); }));
  EXPECT_TRUE(screen_shows("hide the keys"));
  terminal.type("?");
  ASSERT_TRUE(terminal.read_until([&] { return !screen_shows("one move, paused"); }));
  terminal.type("q");
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
}

// --from and --to: the view starts with the pegs as they stand after the
// moves before the first, counts from there, and draws every move to the
// last, at the pace asked, which it states.
TEST_F(ShowOnATerminal, DrawsTheMovesFromTheFirstToTheLast) {
  start_on_null_backend({"--show", "--from", "5", "--to", "9", "--pace", "100", "4"});
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  const Seen seen = this->seen(4, {.pace = {100}}, {5, 9});
  EXPECT_EQ(seen.frames, (std::vector<std::string>{"4@80x24", "5@80x24", "6@80x24", "7@80x24", "8@80x24", "9@80x24"}));
  expect_terminal_as_it_was(seen);
}

// The terminal closed: the run ends by SIGHUP, without hanging on it.
TEST_F(ShowOnATerminal, EndsBySighupWhenTheTerminalIsClosed) {
  start_on_null_backend({"--show", "5"});
  ASSERT_TRUE(wait_for_move(1));
  terminal.hang_up();
  ASSERT_NO_FATAL_FAILURE(expect_ended_by(SIGHUP));
}

// With SIGHUP ignored, as under nohup, a closed terminal is one that cannot
// be written: status 1, and why, on standard error.
TEST_F(ShowOnATerminal, FailsWhereTheTerminalCannotBeWritten) {
  const std::string errors = folder.file("errors");
  terminal.start(HANOI_PROGRAM,
                 {.arguments = {"--show", "5"},
                  .launcher = {"/bin/sh", "-c", "trap '' HUP; exec \"$0\" \"$@\""},
                  .environment = NULL_BACKEND},
                 {.error_path = errors});
  ASSERT_TRUE(wait_for_move(1));
  terminal.hang_up();
  ASSERT_NO_FATAL_FAILURE(expect_exit(1));
  EXPECT_EQ(read_file(errors), "hanoi: cannot draw on the terminal: Input/output error\n");
}

// Ctrl-Z leaves the terminal as it was and stops the run; fg draws it again,
// and the run goes on to its end. A shell with job control runs it, as a
// user's does.
TEST_F(ShowOnATerminal, CtrlZStopsWithTheTerminalAsItWasAndFgDrawsAgain) {
  const Command run = command_for(HANOI_PROGRAM, {.arguments = {"--show", "4"}});
  ProcessOptions shell{.arguments = {"-c", "set -m; \"$@\"; echo \"stopped $?\"; read -r _; fg; echo \"ended $?\"", "sh"},
                       .environment = NULL_BACKEND};
  shell.arguments.insert(shell.arguments.end(), run.arguments.begin(), run.arguments.end());
  terminal.start("/bin/bash", shell);
  ASSERT_TRUE(wait_for_move(2));
  terminal.type("\x1a");
  // Stopped by SIGTSTP; under qemu-user, which stops itself for the program,
  // by SIGSTOP.
  const auto stopped_at_all = [&] {
    for (const int signal : {SIGTSTP, SIGSTOP}) {
      if (const std::size_t at = terminal.output().find("stopped " + std::to_string(128 + signal));
          at != std::string::npos) {
        return at;
      }
    }
    return std::string::npos;
  };
  ASSERT_TRUE(terminal.read_until([&] { return stopped_at_all() != std::string::npos; })) << terminal.output();
  const std::size_t stopped_at = stopped_at_all();
  EXPECT_TRUE(terminal.output().substr(0, stopped_at).contains(LEAVE_SCREEN));
  expect_terminal_as_it_was(seen_on(written(), ""));
  terminal.type("\n");
  ASSERT_TRUE(terminal.read_until([&] { return terminal.output().find(ENTER_SCREEN, stopped_at) != std::string::npos; }));
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  EXPECT_TRUE(terminal.output().contains("ended 0")) << terminal.output();
  const Seen seen = this->seen(4);
  EXPECT_EQ(seen.frames.back(), "15@80x24");
  expect_terminal_as_it_was(seen);
}

// A tone that fails: the terminal given back first, and the failure line
// then on the normal screen, where it can be read; status 2.
TEST_F(ShowOnATerminal, AFailedToneIsSaidOnTheNormalScreen) {
  start_on_fake("3", {.settings = {{"AL_ERROR", "alBufferData:2:0xA003"}}});
  ASSERT_NO_FATAL_FAILURE(expect_exit(2));
  EXPECT_TRUE(terminal.output().contains(ENTER_SCREEN));
  const Seen seen = this->seen(3);
  expect_terminal_as_it_was(seen);
  EXPECT_EQ(text_of(seen.last_screen), (std::vector<std::string>{"Found device: Fake Device",
                                                                  "Failed to play sound: " + al_error_text(0xA003)}));
}

// Audio that cannot be set up is said before the terminal is taken over.
TEST_F(ShowOnATerminal, AudioThatCannotBeSetUpIsSaidWithoutTakingTheTerminalOver) {
  start_on_fake("3", {.settings = {{"NULL_RESULT", "alcOpenDevice"}}});
  ASSERT_NO_FATAL_FAILURE(expect_exit(1));
  EXPECT_FALSE(terminal.output().contains(ENTER_SCREEN));
  const auto rows = text_of(this->seen(3).last_screen);
  ASSERT_GE(rows.size(), 2U);
  EXPECT_EQ(rows[0], "Found device: Fake Device");
  EXPECT_TRUE(rows[1].starts_with("hanoi: cannot open audio output: ")) << rows[1];
  expect_modes_as_before(terminal.modes(), before);
}

// TERM=dumb: the plain lines on the terminal, and no sequence.
TEST_F(ShowOnATerminal, OnADumbTerminalPrintsThePlainLines) {
  start_on_null_backend({"--show", "2"}, {{"TERM", "dumb"}});
  ASSERT_NO_FATAL_FAILURE(expect_exit(0));
  EXPECT_FALSE(terminal.output().contains('\x1b'));
  EXPECT_TRUE(terminal.output().ends_with("Moving disc size 1/1 from 1 to 2\r\n"
                                          "Moving disc size 2/2 from 1 to 3\r\n"
                                          "Moving disc size 1/1 from 2 to 3\r\n"))
      << terminal.output();
}

// A pipe on standard output: the plain lines, as without --show.
TEST(Show, IntoAPipePrintsThePlainLines) {
  ProcessOptions options{.arguments = {"--show", "2"}, .environment = NULL_BACKEND};
  const ProcessResult result = run_process(HANOI_PROGRAM, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto lines = split_lines(result.out);
  ASSERT_EQ(lines.size(), 4U) << result.out;
  EXPECT_TRUE(lines[0].starts_with("Found device: "));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"Moving disc size 1/1 from 1 to 2", "Moving disc size 2/2 from 1 to 3",
                                      "Moving disc size 1/1 from 2 to 3"}));
}

}  // namespace
}  // namespace hanoi::testing
