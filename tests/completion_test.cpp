// The bash completion of packaging/hanoi.bash in a real bash against the real
// program: typed with Tab on a pseudo-terminal, where readline inserts and
// quotes what the completion gives, and called as bash calls it, for the
// whole list of what it offers. The line typed runs a shell function in
// place of the program, which writes the arguments it is given into a file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_openal.hpp"
#include "support/process.hpp"
#include "support/pseudo_terminal.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi::testing {
namespace {

// The bytes of the fake's device list: two names that the shell would take
// apart, and expand, if they were not quoted.
const std::string AWKWARD_DEVICES = R"($(touch pwned) `touch pwned`\0Kopfh\xC3\xB6rer 'Studio' "x" \\ *\0\0)";
const std::string EXPANDING_NAME = "$(touch pwned) `touch pwned`";
const std::string QUOTING_NAME = "Kopfh\xC3\xB6rer 'Studio' \"x\" \\ *";

// The folder that the completion finds the program in, on the PATH.
std::string program_folder() { return std::filesystem::path(COMPLETED_PROGRAM).parent_path().string(); }

std::map<std::string, std::string> fake_with_awkward_names() {
  return {{"LD_LIBRARY_PATH", FAKE_OPENAL_FOLDER}, {"FAKE_OPENAL_DEVICES", AWKWARD_DEVICES}};
}

std::vector<std::string> split_at_nuls(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (auto end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

struct TypedCase {
  const char* name;
  std::string typed;  // a Tab where it is completed, then Enter
  std::map<std::string, std::string> environment;
  std::vector<std::string> arguments;  // what the line runs the program with
};

void PrintTo(const TypedCase& typed, std::ostream* out) { *out << typed.name; }

class CompletionTyped : public ::testing::TestWithParam<TypedCase> {};

// The completion runs the program from the PATH; the line runs the function.
TEST_P(CompletionTyped, GivesTheWholeArgumentAsItIs) {
  const ScratchFolder folder;
  folder.write("my run.wav", "");
  folder.write("other.flac", "");
  PseudoTerminal terminal{{200, 24}};
  ProcessOptions options;
  options.arguments = {"--norc", "--noprofile", "-i"};
  options.environment = GetParam().environment;
  options.environment["PATH"] = program_folder() + ":/usr/bin:/bin";
  options.environment["INPUTRC"] = "/dev/null";
  options.environment["PS1"] = "$ ";
  terminal.start(BASH, options);
  const std::string arguments_file = folder.file("arguments");
  terminal.type("cd '" + folder.path() + "' && source '" + COMPLETION_SCRIPT + "' && hanoi() { printf '%s\\0' \"$@\" > '" +
                arguments_file + "'; } && echo RE''ADY\n");
  ASSERT_TRUE(terminal.read_until([&] { return terminal.output().find("READY") != std::string::npos; }))
      << terminal.output();
  terminal.type(GetParam().typed + "\n");
  ASSERT_TRUE(terminal.read_until([&] { return std::filesystem::exists(arguments_file); })) << terminal.output();
  terminal.type("exit\n");
  ASSERT_TRUE(terminal.wait_for_end()) << terminal.output();
  EXPECT_EQ(split_at_nuls(read_file(arguments_file)), GetParam().arguments) << terminal.output();
  EXPECT_FALSE(std::filesystem::exists(folder.file("pwned")));
}

INSTANTIATE_TEST_SUITE_P(
    Completion, CompletionTyped,
    ::testing::Values(
        TypedCase{"LongOption", "hanoi --spa\t3", NULL_BACKEND, {"--spatial", "3"}},
        TypedCase{"DeviceWithASpace", "hanoi --device No\t2", NULL_BACKEND, {"--device", "No Output", "2"}},
        TypedCase{"ShortDevice", "hanoi -d \t", NULL_BACKEND, {"-d", "No Output"}},
        TypedCase{"DeviceAfterEquals", "hanoi --device=No\t", NULL_BACKEND, {"--device=No Output"}},
        TypedCase{"DeviceInDoubleQuotes", "hanoi --device \"No\t", NULL_BACKEND, {"--device", "No Output"}},
        TypedCase{"DeviceInSingleQuotes", "hanoi --device 'No\t", NULL_BACKEND, {"--device", "No Output"}},
        TypedCase{"DeviceThatWouldExpand", "hanoi --device $\t", fake_with_awkward_names(),
                  {"--device", EXPANDING_NAME}},
        TypedCase{"DeviceThatWouldExpandInDoubleQuotes", "hanoi --device \"$\t", fake_with_awkward_names(),
                  {"--device", EXPANDING_NAME}},
        TypedCase{"DeviceOfQuotesAndBackslashes", "hanoi -d K\t", fake_with_awkward_names(), {"-d", QUOTING_NAME}},
        TypedCase{"DeviceOfQuotesInDoubleQuotes", "hanoi -d \"K\t", fake_with_awkward_names(), {"-d", QUOTING_NAME}},
        TypedCase{"DeviceOfQuotesInSingleQuotes", "hanoi -d 'K\t", fake_with_awkward_names(), {"-d", QUOTING_NAME}},
        TypedCase{"RenderFileWithASpace", "hanoi --render my\t", NULL_BACKEND, {"--render", "my run.wav"}},
        TypedCase{"RenderFileAfterEquals", "hanoi 3 --render=ot\t", NULL_BACKEND, {"3", "--render=other.flac"}},
        TypedCase{"Format", "hanoi --format fl\t", NULL_BACKEND, {"--format", "flac"}}),
    [](const auto& test) { return std::string(test.param.name); });

// What the completion offers for the last of `words`, called as bash calls
// it: the function that `complete -p hanoi` names, with COMP_WORDS and
// COMP_CWORD set.
std::vector<std::string> offered(const std::vector<std::string>& words) {
  ProcessOptions options;
  options.arguments = {"--norc", "--noprofile", "-c",
                       "source \"$0\" || exit 1\n"
                       "completion=$(complete -p hanoi) || exit 1\n"
                       "function=${completion#*-F }; function=${function%% *}\n"
                       "COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                       "\"$function\" \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
                       "printf '%s\\0' \"${COMPREPLY[@]}\"",
                       COMPLETION_SCRIPT};
  options.arguments.insert(options.arguments.end(), words.begin(), words.end());
  options.environment = NULL_BACKEND;
  const auto result = run_process(BASH, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  auto replies = split_at_nuls(result.out);
  // printf prints its format once for no replies at all.
  if (replies == std::vector<std::string>{""}) {
    replies.clear();
  }
  return replies;
}

// Every long option that --help names, each once.
TEST(Completion, OffersEveryOptionThatTheHelpNames) {
  ProcessOptions options;
  options.arguments = {"--help"};
  const std::string help = run_process(HANOI_PROGRAM, options).out;
  std::vector<std::string> named;
  for (const std::string& line : split_lines(help)) {
    for (auto start = line.find("--"); line.starts_with("  -") && start != std::string::npos;
         start = line.find("--", start + 2)) {
      const auto end = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", start + 2);
      const std::string option = line.substr(start, end - start);
      if (std::ranges::find(named, option) == named.end()) {
        named.push_back(option);
      }
    }
  }
  ASSERT_GE(named.size(), 2U) << help;
  EXPECT_EQ(offered({COMPLETED_PROGRAM, "--"}), named);
  EXPECT_EQ(offered({COMPLETED_PROGRAM, "--s"}), (std::vector<std::string>{"--spatial", "--show"}));
}

TEST(Completion, OffersNothingForTheDiscCount) { EXPECT_EQ(offered({COMPLETED_PROGRAM, ""}), std::vector<std::string>{}); }

// The formats are the extensions that a render into an unknown one names.
TEST(Completion, OffersTheFormatsThatARenderIsWrittenIn) {
  const auto formats = offered({COMPLETED_PROGRAM, "--format", ""});
  for (const char* format : {"wav", "flac", "ogg", "au"}) {
    EXPECT_NE(std::ranges::find(formats, format), formats.end()) << format;
  }
  for (const std::string& format : formats) {
    EXPECT_EQ(format.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << format;
  }
}

}  // namespace
}  // namespace hanoi::testing
