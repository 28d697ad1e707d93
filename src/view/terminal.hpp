// The terminal that the view draws on: what the environment says about it,
// taking it over (the alternate screen, the cursor hidden, keys read one by
// one without echo) and giving it back as it was on every end. One body per
// platform (terminal_posix.cpp, terminal_windows.cpp), terminal.cpp for what
// both share.
//
// How a run uses it (view/run_view.cpp does): look_at_terminal() says whether
// and how to draw; TerminalScreen::enter() takes the terminal over, write()
// sends each frame's bytes and wait_for_event() waits for a key or a new
// size; the main thread calls leave() before it writes a message of its own,
// so that the message lands on the normal screen. An end that the main thread
// does not reach (a signal it has not answered in time), Ctrl-Z and fg go
// through restore_terminal() and resume_terminal() from the stop thread.
// No write waits where a stop request cannot wake it, and none blocks, so
// that a terminal stopped with Ctrl-S or gone (SIGHUP) cannot hold the end;
// the writes of frames and the calls that give the terminal back take turns,
// so that no frame's bytes follow those that give it back.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "console.hpp"
#include "view/frame.hpp"

namespace hanoi {

// What the environment says about the terminal, read once before a run.
struct TerminalFacts {
  bool output_is_terminal = false;
  // Standard input is a terminal whose keys can be read: on POSIX, one in
  // whose foreground the process is.
  bool input_is_terminal = false;
  bool dumb = false;    // TERM is "dumb": a terminal that takes no sequences
  bool utf8 = false;    // it shows UTF-8 (the locale says so; on Windows, once entered)
  bool colour = false;  // NO_COLOR is unset or empty

  // Whether the view is drawn: standard output is a terminal that takes
  // sequences.
  [[nodiscard]] bool can_draw() const { return output_is_terminal && !dumb; }
  [[nodiscard]] FrameStyle style() const { return {.utf8 = utf8, .colour = colour}; }
};

[[nodiscard]] TerminalFacts look_at_terminal();

// The decisions that look_at_terminal() makes from the environment's texts,
// each of which may be null where it is unset.
[[nodiscard]] bool colour_allowed(const char* no_color);
[[nodiscard]] bool is_dumb_terminal(const char* term);
// Whether a character set's name (nl_langinfo(CODESET)) or a locale's
// ("en_GB.UTF-8") says UTF-8.
[[nodiscard]] bool names_utf8(std::string_view name);
// Whether the locale that the environment chooses is UTF-8: LC_ALL, else
// LC_CTYPE, else LANG, the first that is set and not empty.
[[nodiscard]] bool environment_says_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

enum class TerminalEvent : std::uint8_t {
  Pause,    // space: pause, or go on after a pause
  Quit,     // q or Q: end the run, as the user's choice
  Faster,   // + or ]: a faster pace
  Slower,   // - or [: a slower pace
  Step,     // .: one move while paused
  Keys,     // ?: show the keys, or hide them again
  Resized,  // the window has another size()
};

// What became of a write to the terminal, and why it failed where it did: a
// message for the caller to show once the terminal is left.
struct TerminalWrite {
  Written written = Written::Out;
  std::string failure;
  // The terminal did not take all of the bytes in the time given: the rest
  // were dropped, and the screen may show part of them.
  bool held_back = false;
};

// The terminal taken over for the view; given back as it was by leave(), by
// the destructor, or by restore_terminal(). One at a time.
class TerminalScreen {
 public:
  // Takes the terminal over: the alternate screen with the cursor hidden,
  // no echo of what is typed (on POSIX, where the process is in the
  // terminal's foreground), and where `read_keys`, standard input put in
  // non-canonical mode for its keys. Fails where the terminal cannot be taken over (a Windows console
  // without VT sequences) or the bytes that do it do not get out.
  [[nodiscard]] static std::expected<TerminalScreen, TerminalWrite> enter(bool read_keys);

  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;
  TerminalScreen(TerminalScreen&& other) noexcept;
  TerminalScreen& operator=(TerminalScreen&&) = delete;
  ~TerminalScreen();

  // The window's size; 0 by 0 where the terminal does not say.
  [[nodiscard]] WindowSize size() const;

  // A key pressed, or a change of the window's size, since the last call;
  // nothing when there is neither. Never waits.
  [[nodiscard]] std::optional<TerminalEvent> next_event();

  // Writes `bytes` (a frame's, from ScreenWriter::update) to the terminal,
  // all of them unless a stop request comes first, the write fails, or the
  // terminal takes no more of them within `most` (held_back). Where the
  // terminal is given back meanwhile (restore_terminal()), it writes no more
  // of them, and succeeds: the frame is drawn whole once it is taken over
  // again.
  [[nodiscard]] TerminalWrite write(std::string_view bytes,
                                    std::chrono::milliseconds most = std::chrono::milliseconds::max()) const;

  // Has the write under way end at once, without the rest of its bytes, and
  // every later write() write nothing: before the view's thread is joined at
  // the end, so that a terminal that takes no bytes (its output stopped with
  // Ctrl-S) holds the end back no more than leave() does. Safe from any
  // thread.
  void cut_writes_short() const;

  // Waits until next_event() may have something to say: a key pressed, a
  // change of the window's size (on POSIX, as wake_event_wait() from the
  // stop thread says it), or a wake_event_wait() of another thread's.
  void wait_for_event() const;

  // Gives the terminal back: the normal screen, the cursor shown, the modes
  // as they were. Its write waits as write() does, but briefly (a terminal
  // stopped with Ctrl-S takes no bytes); where a stop request cuts it short
  // or the terminal takes none meanwhile, it gives the terminal back as
  // restore_terminal() does (its output started again), within the time that
  // the release has. Only the first call does anything.
  TerminalWrite leave();

 private:
  explicit TerminalScreen(bool owner) : owner_(owner) {}

  [[nodiscard]] std::optional<TerminalEvent> next_key() const;

  bool owner_;
  WindowSize last_size_{};
};

// Gives the terminal back at once, from any thread or a signal handler; does
// nothing where the terminal is not taken over, and only its first call after
// a change does anything. It uses no lock and no allocation, only write,
// poll, tcflow and tcsetattr on what enter() saved (on Windows, WriteFile and
// the console's mode calls); it restarts output that Ctrl-S stopped and waits
// a short while for the terminal to take its bytes. Where it cannot have its
// turn at once (a signal handler that interrupted the turn's holder) it gives
// the terminal back all the same.
void restore_terminal();

// Ends the wait_for_event() under way, or the next one; as safe as
// restore_terminal().
void wake_event_wait();

// Takes the terminal over again once the process is continued after Ctrl-Z
// (and restore_terminal()) or after a stop by SIGSTOP, which the shell may
// have met by resetting the modes: the modes and the alternate screen back,
// for the view to draw the whole frame again; as safe as restore_terminal().
// Does nothing where the terminal is not taken over, has been left for good,
// or cannot have its turn at once.
void resume_terminal();

}  // namespace hanoi
