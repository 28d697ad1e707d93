// Choosing the output through a real sound server, as a user with speakers
// and headphones does: a server with two null sinks described "Speakers" and
// "Headphones", both monitors recorded while the program plays on the one it
// is given by name.
//
// Each test prints what it heard on lines that begin "[ figures  ]".

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sound_server/heard_run.hpp"
#include "sound_server/monitor_recorder.hpp"
#include "sound_server/sound_server.hpp"
#include "support/process.hpp"

namespace hanoi::testing {
namespace {

// Each null sink, by its name and by its description, which OpenAL Soft
// lists.
struct Sink {
  std::string name;
  std::string description;
};
const std::array<Sink, 2> SINKS{{{"speakers", "Speakers"}, {"headphones", "Headphones"}}};

constexpr std::size_t THREE_DISC_MOVES = 7;

// Starts a server of `kind` with both sinks into `server`, as start_server
// does. A PulseAudio has them alone; PipeWire keeps its test sink beside
// them, as its default.
void start_with_both_sinks(ServerKind kind, std::optional<SoundServer>& server) {
  start_server(kind == ServerKind::PulseAudio ? ServerKind::PulseAudioWithoutASink : ServerKind::PipeWire, server);
  if (!server) {
    return;
  }
  for (const Sink& sink : SINKS) {
    server->add_null_sink(sink.name, sink.description);
  }
}

struct ChoiceCase {
  std::string name;
  ServerKind server;
  std::vector<std::string> option;  // before the disc count
  std::size_t chosen;               // of SINKS
};

void PrintTo(const ChoiceCase& choice, std::ostream* out) { *out << choice.name; }

class HeardOnTheChosenOutput : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(HeardOnTheChosenOutput, AllSevenTonesThereAndNoneOnTheOther) {
  const ChoiceCase& choice = GetParam();
  std::optional<SoundServer> server;
  start_with_both_sinks(choice.server, server);
  if (!server) {
    return;
  }
  // Both sinks recorded, and the run played on the one the option names.
  std::vector<std::string> arguments = choice.option;
  arguments.emplace_back("3");
  std::vector<RecordedSink> both;
  for (const Sink& sink : SINKS) {
    both.push_back({SMALL_LATENCY, sink.name});
  }
  const HeardRun run = hear_whole_run(*server, arguments, THREE_DISC_MOVES, both, choice.chosen);
  const ProcessResult& program = run.program;
  const auto& heard = run.heard;

  // The run lists both outputs and makes its seven moves.
  ASSERT_EQ(program.exit_status, 0) << program.err;
  const auto lines = split_lines(program.out);
  for (const Sink& sink : SINKS) {
    EXPECT_NE(std::ranges::find(lines, "Found device: " + sink.description), lines.end()) << program.out;
  }
  EXPECT_EQ(std::ranges::count_if(lines, [](const auto& line) { return line.starts_with("Moving disc"); }), 7)
      << program.out;
  // Every tone on the chosen sink, whole, and none on the other.
  const auto& tones = heard[choice.chosen];
  ASSERT_EQ(tones.size(), THREE_DISC_MOVES) << describe(tones);
  for (std::size_t move = 0; move < tones.size(); ++move) {
    SCOPED_TRACE("move " + std::to_string(move + 1) + " of " + describe(tones));
    expect_heard_whole(tones[move], disc_of_move(move + 1));
  }
  const std::size_t other = 1 - choice.chosen;
  EXPECT_TRUE(heard[other].empty()) << "heard on " << SINKS.at(other).description << ": " << describe(heard[other]);

  std::string option;
  for (const std::string& word : choice.option) {
    option += (option.empty() ? "" : " ") + word;
  }
  std::printf("[ figures  ] %s, hanoi %s 3: %zu tones on %s, %zu on %s\n", server_name(choice.server).c_str(),
              option.c_str(), heard[0].size(), SINKS[0].description.c_str(), heard[1].size(),
              SINKS[1].description.c_str());
}

// Every form of the option on PulseAudio, for each sink; two through PipeWire.
std::vector<ChoiceCase> choice_cases() {
  std::vector<ChoiceCase> cases;
  for (std::size_t chosen = 0; chosen < SINKS.size(); ++chosen) {
    const std::string& description = SINKS.at(chosen).description;
    const std::array<std::pair<const char*, std::vector<std::string>>, 4> forms{{
        {"Short", {"-d", description}},
        {"ShortJoined", {"-d" + description}},
        {"Long", {"--device", description}},
        {"LongWithEquals", {"--device=" + description}},
    }};
    for (const auto& [form, option] : forms) {
      cases.push_back({"PulseAudio" + description + form, ServerKind::PulseAudio, option, chosen});
    }
    cases.push_back({"PipeWire" + description, ServerKind::PipeWire, forms[chosen * 2].second, chosen});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SoundServer, HeardOnTheChosenOutput, ::testing::ValuesIn(choice_cases()),
                         [](const auto& test) { return test.param.name; });

class ListedByTheServer : public ::testing::TestWithParam<ServerKind> {};

// The names are the sinks' descriptions, as --device takes them, and the
// default is one of them.
TEST_P(ListedByTheServer, AreTheDescriptionsOfItsSinks) {
  std::optional<SoundServer> server;
  start_with_both_sinks(GetParam(), server);
  if (!server) {
    return;
  }
  const auto listing = run_process(HANOI_PROGRAM, on_pulse_backend(server->client({"--list-devices"})));
  ASSERT_EQ(listing.exit_status, 0) << listing.err;
  const auto names = split_lines(listing.out);
  for (const Sink& sink : SINKS) {
    EXPECT_NE(std::ranges::find(names, sink.description), names.end()) << listing.out;
  }
  const auto messages = split_lines(listing.err);
  ASSERT_EQ(messages.size(), 1U) << listing.err;
  const std::string said = "hanoi: the default output is ";
  ASSERT_TRUE(messages[0].starts_with(said)) << messages[0];
  EXPECT_NE(std::ranges::find(names, messages[0].substr(said.size())), names.end()) << listing.out << listing.err;
  std::printf("[ figures  ] %s: hanoi --list-devices printed:\n%s(and on standard error) %s", server_name(GetParam()).c_str(),
              listing.out.c_str(), listing.err.c_str());
}

INSTANTIATE_TEST_SUITE_P(SoundServer, ListedByTheServer, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         [](const auto& test) { return server_name(test.param); });

}  // namespace
}  // namespace hanoi::testing
