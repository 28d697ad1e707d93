// Groups of tests that cannot run here, said aloud in one line at the end of
// the test command (scripts/test) rather than lost among the tests' output.
// A group left out when the build is configured is named by hanoi_leave_out
// or hanoi_leave_out_missing (tests/CMakeLists.txt); a test that finds out
// only when it runs skips through HANOI_LEAVE_OUT or HANOI_LEAVE_OUT_MISSING.
//
// The two differ under CI: a group left out for want of a tool or a package
// that the install steps give (HANOI_LEAVE_OUT_MISSING) fails the test
// command there, since CI installed it; one that is not meaningful on this
// machine or in this build (HANOI_LEAVE_OUT: an emulator, a sanitizer, a sound
// output of the machine's own) is only named.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace hanoi::testing {

enum class LeftOutFor {
  // A tool or a package that the test command or CI installs is missing, or
  // does not work.
  missing_tool,
  // The group has no meaning on this machine or in this build.
  not_meaningful_here,
};

// Adds `group`, left out for `reason`, to the build's list of what its tests
// left out. The test command names each group once, with the first reason.
void note_left_out(const std::string& group, const std::string& reason, LeftOutFor kind);

}  // namespace hanoi::testing

// Skips the test that runs, as one of `group`, and notes it for the end of the
// test command; `reason` says why, in words that fit "left out: GROUP (REASON)".
#define HANOI_LEAVE_OUT_FOR(kind, group, reason)                         \
  do {                                                                   \
    const std::string hanoi_left_out_reason = (reason);                  \
    ::hanoi::testing::note_left_out(group, hanoi_left_out_reason, kind); \
    GTEST_SKIP() << hanoi_left_out_reason;                               \
  } while (false)

// Left out where it is not meaningful: allowed under CI.
#define HANOI_LEAVE_OUT(group, reason) \
  HANOI_LEAVE_OUT_FOR(::hanoi::testing::LeftOutFor::not_meaningful_here, group, reason)

// Left out for want of a tool that the install steps give: fails under CI.
#define HANOI_LEAVE_OUT_MISSING(group, reason) \
  HANOI_LEAVE_OUT_FOR(::hanoi::testing::LeftOutFor::missing_tool, group, reason)
