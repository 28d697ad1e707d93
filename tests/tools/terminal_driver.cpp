// Draws a tower on the terminal as a run would, for the tests of the terminal
// on a pseudo-terminal (tests/terminal_test.cpp).
//
//   terminal_driver draw EVENTS_FILE
//     takes the terminal over, reading keys where standard input is one,
//     draws the frames of 4 discs again and again, 20 ms apart, and writes
//     each event it takes to EVENTS_FILE, a line each ("Pause", "Quit",
//     "Resized 60x18"); q ends it with status 0, and a stop request by its
//     signal, the terminal given back first.
//   terminal_driver handler EVENTS_FILE
//     takes the terminal over, writes "entered" to EVENTS_FILE and waits; its
//     SIGUSR2 handler gives the terminal back and takes it over again, as
//     around a stop by Ctrl-Z, and its SIGUSR1 handler gives it back and
//     ends it with status 3.
//   terminal_driver givers EVENTS_FILE
//     takes the terminal over, draws a frame and gives it back, again and
//     again, while two threads of its own give it back and take it over
//     again as the stop thread does around Ctrl-Z, as fast as they can, each
//     on its own; then writes "done" to EVENTS_FILE and ends with status 0.
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "stop.hpp"
#include "view/screen_writer.hpp"
#include "view/terminal.hpp"
#include "waits.hpp"

namespace {

constexpr int QUIT_BY_HANDLER = 3;
constexpr int GIVERS_ROUNDS = 100;
constexpr std::chrono::microseconds GIVERS_PAUSE{200};

void on_usr1(int /*signal*/) {
  hanoi::restore_terminal();
  _exit(QUIT_BY_HANDLER);
}

void on_usr2(int /*signal*/) {
  hanoi::restore_terminal();
  hanoi::resume_terminal();
}

std::string name_of(hanoi::TerminalEvent event, hanoi::WindowSize size) {
  switch (event) {
    case hanoi::TerminalEvent::Pause: return "Pause";
    case hanoi::TerminalEvent::Quit: return "Quit";
    case hanoi::TerminalEvent::Faster: return "Faster";
    case hanoi::TerminalEvent::Slower: return "Slower";
    case hanoi::TerminalEvent::Step: return "Step";
    case hanoi::TerminalEvent::Keys: return "Keys";
    case hanoi::TerminalEvent::Resized:
      return "Resized " + std::to_string(size.columns) + "x" + std::to_string(size.rows);
  }
  return "?";
}

int draw(hanoi::TerminalScreen& screen, std::ofstream& events) {
  hanoi::ScreenWriter writer;
  for (std::uint64_t moves = 0;; moves = (moves + 1) % 16) {
    while (const auto event = screen.next_event()) {
      events << name_of(*event, screen.size()) << std::endl;
      if (*event == hanoi::TerminalEvent::Quit) {
        return 0;
      }
      writer.redraw_all();
    }
    const hanoi::PegState pegs(4, moves);
    const auto frame = hanoi::draw_frame(pegs, {}, screen.size(), hanoi::look_at_terminal().style());
    if (screen.write(writer.update(frame)).written != hanoi::Written::Out ||
        !hanoi::sleep_unless_stopped(20)) {
      return 1;
    }
  }
}

// Each round takes the terminal over, draws and gives it back, while the
// givers give it back and take it over again, never in step with it.
int race_givers(hanoi::TerminalScreen first, std::ofstream& events) {
  std::atomic<bool> done{false};
  const auto give_and_take = [&done] {
    // A pause between the two, as between Ctrl-Z and fg, lets the rounds
    // have their turns too.
    while (!done.load()) {
      hanoi::restore_terminal();
      std::this_thread::sleep_for(GIVERS_PAUSE);
      hanoi::resume_terminal();
      std::this_thread::sleep_for(GIVERS_PAUSE);
    }
  };
  std::thread giver(give_and_take);
  std::thread other_giver(give_and_take);
  int status = 0;
  std::optional<hanoi::TerminalScreen> screen(std::move(first));
  for (int round = 0; round < GIVERS_ROUNDS && status == 0; ++round) {
    if (!screen) {
      auto again = hanoi::TerminalScreen::enter(false);
      if (!again) {
        status = 1;
        break;
      }
      screen.emplace(std::move(*again));
    }
    hanoi::ScreenWriter writer;
    const auto frame = hanoi::draw_frame(hanoi::PegState(4, static_cast<std::uint64_t>(round % 16)), {},
                                         screen->size(), hanoi::look_at_terminal().style());
    if (screen->write(writer.update(frame)).written == hanoi::Written::Failed) {
      status = 1;
    }
    static_cast<void>(screen->leave());
    screen.reset();
  }
  done.store(true);
  giver.join();
  other_giver.join();
  events << "done" << std::endl;
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fputs("usage: terminal_driver draw|handler|givers EVENTS_FILE\n", stderr);
    return 64;
  }
  const std::string_view mode = argv[1];
  std::ofstream events(argv[2]);
  hanoi::start_taking_stop_requests();
  auto screen = hanoi::TerminalScreen::enter(hanoi::look_at_terminal().input_is_terminal);
  if (!screen) {
    std::fprintf(stderr, "terminal_driver: cannot take the terminal over: %s\n", screen.error().failure.c_str());
    return 1;
  }
  if (mode == "givers") {
    return race_givers(std::move(*screen), events);
  }
  if (mode == "handler") {
    signal(SIGUSR1, on_usr1);
    signal(SIGUSR2, on_usr2);
    events << "entered" << std::endl;
    for (;;) {
      pause();
    }
  }
  const int status = draw(*screen, events);
  hanoi::begin_release();
  static_cast<void>(screen->leave());
  if (const auto request = hanoi::stop_request()) {
    hanoi::end_by(*request);
  }
  return status;
}
