// The terminal taken over and given back, on a real pseudo-terminal: the
// driver (tools/terminal_driver.cpp) draws on its slave side as a run would,
// and the test reads what it writes from the master side, types its keys,
// resizes its window and looks at its modes.
#include "view/terminal.hpp"

#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/pseudo_terminal.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi {
namespace {

using namespace std::chrono_literals;
using testing::ENTER_SCREEN;
using testing::expect_modes_as_before;
using testing::keys_taken;
using testing::LEAVE_SCREEN;
using testing::PseudoTerminal;

// The screen given back after the last thing written on it.
void expect_screen_given_back(const std::string& output) {
  ASSERT_NE(output.find(ENTER_SCREEN), std::string::npos) << "never taken over";
  EXPECT_TRUE(output.ends_with(LEAVE_SCREEN)) << "not given back at the end: ..."
                                              << output.substr(output.size() - std::min<std::size_t>(80, output.size()));
}

class TerminalOnAPseudoTerminal : public ::testing::Test {
 protected:
  PseudoTerminal terminal{{80, 24}};
  testing::ScratchFolder folder;
  std::string events_file = folder.file("events");
  termios before = terminal.modes();

  bool drawn() { return terminal.output().find("move ") != std::string::npos; }
  bool event_seen(const std::string& line) {
    return testing::read_file(events_file).find(line + "\n") != std::string::npos;
  }
};

// Keys one by one without echo while the run draws, a resize seen, and the
// terminal as it was after q. An arrow key, whose sequence holds a '[', and
// a key of no use are no keys of the view's.
TEST_F(TerminalOnAPseudoTerminal, ReadsKeysAndResizesAndGivesTheTerminalBackAfterQ) {
  terminal.start(TERMINAL_DRIVER, {.arguments = {"draw", events_file}});
  ASSERT_TRUE(terminal.read_until([&] { return drawn(); })) << terminal.output();
  EXPECT_TRUE(keys_taken(terminal.modes()));
  terminal.resize({60, 18});
  ASSERT_TRUE(terminal.read_until([&] { return event_seen("Resized 60x18"); }));
  terminal.type(" ");
  ASSERT_TRUE(terminal.read_until([&] { return event_seen("Pause"); }));
  terminal.type("+]\x1b[A-x[\x1bOP.?");
  ASSERT_TRUE(terminal.read_until([&] { return event_seen("Keys"); }));
  terminal.type("Q");
  const auto status = terminal.wait_for_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(testing::read_file(events_file),
            "Resized 60x18\nPause\nFaster\nFaster\nSlower\nSlower\nStep\nKeys\nQuit\n");
  expect_modes_as_before(terminal.modes(), before);
  expect_screen_given_back(terminal.output());
  // The frames are UTF-8 and in colour, as the environment says.
  EXPECT_NE(terminal.output().find("\u2502"), std::string::npos);
  EXPECT_NE(terminal.output().find("\x1b[0;1;33m"), std::string::npos);
}

// A terminal whose output Ctrl-S stopped holds every write back; SIGTERM
// still ends the run by the signal, and the terminal is given back.
TEST_F(TerminalOnAPseudoTerminal, ASignalEndsARunOnAStoppedTerminalAndGivesItBack) {
  terminal.start(TERMINAL_DRIVER, {.arguments = {"draw", events_file}});
  ASSERT_TRUE(terminal.read_until([&] { return drawn(); }));
  terminal.type("\x13");
  terminal.read_for(200ms);
  const std::size_t held_at = terminal.output().size();
  terminal.read_for(200ms);
  EXPECT_EQ(terminal.output().size(), held_at) << "Ctrl-S did not stop the output";
  terminal.send(SIGTERM);
  const auto status = terminal.wait_for_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  expect_modes_as_before(terminal.modes(), before);
  expect_screen_given_back(terminal.output());
}

// restore_terminal() and resume_terminal() from a signal handler, as the
// stop thread would call them around Ctrl-Z, or where the main thread does
// not answer a stop.
TEST_F(TerminalOnAPseudoTerminal, ASignalHandlerGivesTheTerminalBackAndTakesItOverAgain) {
  terminal.start(TERMINAL_DRIVER, {.arguments = {"handler", events_file}});
  ASSERT_TRUE(terminal.read_until([&] { return event_seen("entered"); }));
  EXPECT_TRUE(keys_taken(terminal.modes()));
  const std::string around_a_stop = std::string(LEAVE_SCREEN) + std::string(ENTER_SCREEN);
  terminal.send(SIGUSR2);
  ASSERT_TRUE(terminal.read_until([&] { return terminal.output().ends_with(around_a_stop); }));
  EXPECT_TRUE(keys_taken(terminal.modes()));
  terminal.send(SIGUSR1);
  const auto status = terminal.wait_for_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << *status;
  expect_modes_as_before(terminal.modes(), before);
  expect_screen_given_back(terminal.output());
}

// Threads that give the terminal back and take it over again, as the stop
// thread does, while the terminal is taken over and given back again and
// again, its output stopped with Ctrl-S over and over, so that a take-over
// holds its turn while it waits for room and the other threads cannot have
// theirs: the terminal as it was at the end, and (under ThreadSanitizer) no
// write to a descriptor that leave() lets go of.
TEST_F(TerminalOnAPseudoTerminal, GiveBacksFromOtherThreadsKeepOutOfTheWayOfLeave) {
  terminal.start(TERMINAL_DRIVER, {.arguments = {"givers", events_file}});
  ASSERT_TRUE(terminal.read_until([&] { return terminal.output().contains(ENTER_SCREEN); }));
  ASSERT_TRUE(terminal.read_until([&] {
    terminal.type("\x13");
    return event_seen("done");
  })) << "not done: ..." << terminal.output().substr(terminal.output().size() - std::min<std::size_t>(2'000, terminal.output().size()));
  const auto status = terminal.wait_for_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << terminal.output();
  EXPECT_EQ(testing::read_file(events_file), "done\n");
  expect_modes_as_before(terminal.modes(), before);
  expect_screen_given_back(terminal.output());
}

TEST(TerminalFacts, ColourUnlessNoColorHasAValue) {
  EXPECT_TRUE(colour_allowed(nullptr));
  EXPECT_TRUE(colour_allowed(""));
  EXPECT_FALSE(colour_allowed("1"));
  EXPECT_FALSE(colour_allowed("0"));
}

TEST(TerminalFacts, DumbOnlyWhereTermSaysSo) {
  EXPECT_TRUE(is_dumb_terminal("dumb"));
  EXPECT_FALSE(is_dumb_terminal("xterm-256color"));
  EXPECT_FALSE(is_dumb_terminal(""));
  EXPECT_FALSE(is_dumb_terminal(nullptr));
}

// The first of LC_ALL, LC_CTYPE and LANG that has a value names the locale.
TEST(TerminalFacts, Utf8WhereTheLocaleThatTheEnvironmentChoosesSaysSo) {
  struct Row {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  for (const Row& row : std::vector<Row>{{nullptr, nullptr, "en_GB.UTF-8", true},
                                         {nullptr, nullptr, "de_DE.utf8", true},
                                         {"C", nullptr, "en_GB.UTF-8", false},
                                         {"", "C.UTF-8", "C", true},
                                         {nullptr, "POSIX", "en_GB.UTF-8", false},
                                         {nullptr, nullptr, "en_GB.ISO-8859-1", false},
                                         {nullptr, nullptr, nullptr, false}}) {
    EXPECT_EQ(environment_says_utf8(row.lc_all, row.lc_ctype, row.lang), row.utf8)
        << (row.lc_all ? row.lc_all : "-") << " " << (row.lc_ctype ? row.lc_ctype : "-") << " "
        << (row.lang ? row.lang : "-");
  }
  EXPECT_TRUE(names_utf8("UTF-8"));
  EXPECT_FALSE(names_utf8("ANSI_X3.4-1968"));
}

}  // namespace
}  // namespace hanoi
