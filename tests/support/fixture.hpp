// The checked-in values that the tests hold the program to, in
// tests/fixtures: the literal call logs of whole runs and the digest of every
// pitch's tone, which the pace and the program's calls decide.
// scripts/rewrite-fixtures runs their tests with HANOI_REWRITE_FIXTURES set,
// and each writes its file anew from what the tests make of it.
#pragma once

#include <string>

namespace hanoi::testing {

// The path of the fixture `name`.
std::string fixture_path(const std::string& name);

// What the fixture `name` holds. Where the rewrite asks for it and the file
// holds something other than `made`, it writes `made` in its place and fails
// the test all the same, so that the change is read in the diff before it is
// taken; what it gives is still what the file held.
std::string read_fixture(const std::string& name, const std::string& made);

}  // namespace hanoi::testing
