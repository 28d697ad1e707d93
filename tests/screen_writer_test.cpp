// The screen writer's bytes fed to a real terminal emulator, pyte
// (tests/tools/screen_of.py): after every update the screen shows the frame,
// cell for cell and colour for colour.
#include "view/screen_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame_marks.hpp"
#include "pace.hpp"
#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds MOVE{MOVE_MS};

// The frame as screen_of.py prints a screen.
std::string as_screen(const Frame& frame) { return "screen\n" + testing::rows_and_marks(frame); }

// What the emulator shows after each of `updates`, fed one after the other
// to one screen that takes each one's size.
std::vector<std::string> screens_after(const std::vector<std::pair<WindowSize, std::string>>& updates) {
  const testing::ScratchFolder folder;
  testing::ProcessOptions options;
  options.arguments = {SCREEN_OF};
  for (std::size_t i = 0; i < updates.size(); ++i) {
    const std::string name = "update-" + std::to_string(i);
    folder.write(name, updates[i].second);
    options.arguments.push_back(testing::written_at(updates[i].first, folder.file(name)));
  }
  const testing::ProcessResult result = testing::run_process(PYTHON, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::vector<std::string> screens;
  for (std::size_t at = result.out.find("screen\n"); at != std::string::npos;) {
    const std::size_t next = result.out.find("screen\n", at + 1);
    screens.push_back(result.out.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return screens;
}

Frame frame_after(std::uint32_t discs, std::uint64_t moves, WindowSize window, FrameStyle style) {
  const PegState pegs(discs, moves);
  const RunTimes times{.gone = MOVE * static_cast<milliseconds::rep>(moves),
                       .left = time_of_moves_left(pegs, MOVE)};
  return draw_frame(pegs, times, window, style);
}

class ScreenWriterOnAnEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string_view(PYTHON).empty()) {
      HANOI_LEAVE_OUT_MISSING("the screen writer's tests on a terminal emulator", "python3-pyte not found");
    }
  }
};

// A whole run, frame after frame: the first update draws the whole frame,
// each later one only what changed, and the screen shows every frame.
TEST_F(ScreenWriterOnAnEmulator, EveryUpdateOfARunLeavesTheScreenShowingItsFrame) {
  const WindowSize window{80, 24};
  for (const FrameStyle style : {FrameStyle{true, true}, FrameStyle{false, false}}) {
    ScreenWriter writer;
    std::vector<std::pair<WindowSize, std::string>> updates;
    std::vector<Frame> frames;
    for (std::uint64_t moves = 0; moves <= 31; ++moves) {
      frames.push_back(frame_after(5, moves, window, style));
      updates.emplace_back(window, writer.update(frames.back()));
    }
    const auto screens = screens_after(updates);
    ASSERT_EQ(screens.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(screens[i], as_screen(frames[i])) << "after move " << i << (style.utf8 ? "" : ", ASCII");
    }
    for (std::size_t i = 1; i < updates.size(); ++i) {
      EXPECT_LT(updates[i].second.size(), ScreenWriter().update(frames[i]).size())
          << "update " << i << " is no smaller than the whole frame";
    }
  }
}

// A resize draws the whole frame at the new size on a cleared screen, and a
// redraw asked for mends a screen that something else wrote on.
TEST_F(ScreenWriterOnAnEmulator, ANewSizeOrARedrawDrawsTheWholeFrame) {
  ScreenWriter writer;
  const FrameStyle style{};
  std::vector<std::pair<WindowSize, std::string>> updates;
  std::vector<Frame> frames;
  const auto update = [&](std::uint64_t moves, WindowSize window) {
    frames.push_back(frame_after(6, moves, window, style));
    updates.emplace_back(window, writer.update(frames.back()));
  };
  update(10, {80, 24});
  update(11, {60, 18});
  update(12, {60, 18});
  update(13, {200, 60});
  update(14, {30, 10});
  update(15, {80, 24});
  frames.push_back(frames.back());
  updates.emplace_back(WindowSize{80, 24}, "scribbled over\x1b[5;5Hby another\x1b[1;31m program");
  writer.redraw_all();
  update(15, {80, 24});

  const auto screens = screens_after(updates);
  ASSERT_EQ(screens.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i != frames.size() - 2) {
      EXPECT_EQ(screens[i], as_screen(frames[i])) << "update " << i;
    }
  }
}

// Without UTF-8 and colour, the bytes are ASCII, and the only attribute they
// set is the plain one.
TEST(ScreenWriter, WithoutUtf8OrColourWritesAsciiAndNoColour) {
  ScreenWriter writer;
  for (std::uint64_t moves = 0; moves <= 15; ++moves) {
    const std::string& bytes = writer.update(frame_after(4, moves, {80, 24}, {.utf8 = false, .colour = false}));
    EXPECT_TRUE(std::ranges::all_of(bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
      const std::size_t end = bytes.find_first_of("HJm", at);
      ASSERT_NE(end, std::string::npos);
      if (bytes[end] == 'm') {
        EXPECT_EQ(bytes.substr(at, end + 1 - at), "\x1b[0m") << "after move " << moves;
      }
    }
  }
}

}  // namespace
}  // namespace hanoi
