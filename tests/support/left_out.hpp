// Groups of tests that cannot run here, said aloud in one line at the end of
// the test command (scripts/test) rather than lost among the tests' output.
// A group left out when the build is configured is named by hanoi_leave_out
// (tests/CMakeLists.txt); a test that finds out only when it runs skips
// through HANOI_LEAVE_OUT.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace hanoi::testing {

// Adds `group`, left out for `reason`, to the build's list of what its tests
// left out. The test command names each group once, with the first reason.
void note_left_out(const std::string& group, const std::string& reason);

}  // namespace hanoi::testing

// Skips the test that runs, as one of `group`, and notes it for the end of the
// test command; `reason` says why, in words that fit "left out: GROUP (REASON)".
#define HANOI_LEAVE_OUT(group, reason)                             \
  do {                                                             \
    const std::string hanoi_left_out_reason = (reason);            \
    ::hanoi::testing::note_left_out(group, hanoi_left_out_reason); \
    GTEST_SKIP() << hanoi_left_out_reason;                         \
  } while (false)
