// The Debian package that CPack builds, unpacked into a scratch root as dpkg
// would install it: what it declares, what it holds, what lintian makes of it,
// the installed program running once on OpenAL Soft's silent null backend, and
// whether its segments suit the pages of the kernels it is to load on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/left_out.hpp"
#include "support/process.hpp"
#include "support/scratch_folder.hpp"

namespace hanoi::testing {
namespace {

namespace fs = std::filesystem;

const fs::path PACKAGE_FOLDER = PACKAGE_DIR;
const fs::path INSTALLED_ROOT = PACKAGE_FOLDER / "root";

fs::path package_file() {
  std::vector<fs::path> packages;
  for (const auto& entry : fs::directory_iterator(PACKAGE_FOLDER)) {
    if (entry.path().extension() == ".deb") {
      packages.push_back(entry.path());
    }
  }
  EXPECT_EQ(packages.size(), 1U);
  return packages.empty() ? fs::path{} : packages.front();
}

ProcessResult run_checked(const std::string& program, const std::vector<std::string>& arguments) {
  ProcessOptions options;
  options.arguments = arguments;
  auto result = run_process(program, options);
  EXPECT_EQ(result.exit_status, 0) << program << ": " << result.err;
  return result;
}

std::string control_field(const std::string& field) {
  return run_checked(DPKG_DEB, {"--field", package_file().string(), field}).out;
}

std::string decompressed(const fs::path& file) {
  return run_checked(GZIP, {"--decompress", "--stdout", file.string()}).out;
}

// The text of a paragraph field of a Debian control-style file, as it was
// before the format indented it: one space off each line, a lone "." blank.
std::string unindented(const std::string& field_text) {
  std::string text;
  for (const auto& line : split_lines(field_text)) {
    text += (line == " ." ? "" : line.substr(1)) + "\n";
  }
  return text;
}

TEST(Package, IsNamedForTheProgramAndTheVersionBeingBuilt) {
  EXPECT_EQ(package_file().filename().string().rfind("hanoi_" PROJECT_VERSION "_", 0), 0U) << package_file();
  EXPECT_EQ(control_field("Package"), "hanoi\n");
  EXPECT_EQ(control_field("Version"), PROJECT_VERSION "\n");
}

// The program loads OpenAL by name at run time, so only the declared
// dependency brings the library along.
TEST(Package, DependsOnTheOpenAlRuntimeLibrary) {
  std::string depends = control_field("Depends");
  std::replace(depends.begin(), depends.end(), '\n', ',');
  EXPECT_NE((", " + depends).find(", libopenal1,"), std::string::npos) << depends;
}

// libsndfile, which writes a render's file, is loaded by name at run time too,
// and only for a render: the declared dependency brings it along.
TEST(Package, DependsOnLibsndfile) {
  const std::string depends = control_field("Depends");
  EXPECT_NE((", " + depends).find(", libsndfile1"), std::string::npos) << depends;
}

TEST(Package, InstalledProgramRunsOnTheNullBackend) {
  ProcessOptions options;
  options.arguments = {"1"};
  options.environment = NULL_BACKEND;
  const auto result = run_process((INSTALLED_ROOT / "usr/bin/hanoi").string(), options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\nMoving disc size 1/1 from 1 to 3\n");
}

TEST(Package, InstallsTheManualPageCompressed) {
  EXPECT_EQ(decompressed(INSTALLED_ROOT / "usr/share/man/man1/hanoi.1.gz"), read_file(MANUAL_PAGE));
}

TEST(Package, InstallsTheBashCompletionWhereBashCompletionLoadsIt) {
  EXPECT_EQ(read_file((INSTALLED_ROOT / "usr/share/bash-completion/completions/hanoi").string()),
            read_file(COMPLETION_SCRIPT));
}

TEST(Package, NamesTheMaintainerChosenAtConfigureTime) {
  EXPECT_EQ(control_field("Maintainer"), PACKAGE_MAINTAINER "\n");
}

// A new version needs a changelog entry of its own saying what it is.
TEST(Package, ChangelogBeginsWithTheVersionBeingBuilt) {
  const auto changelog = decompressed(INSTALLED_ROOT / "usr/share/doc/hanoi/changelog.gz");
  EXPECT_EQ(changelog.substr(0, changelog.find('\n')), "hanoi (" PROJECT_VERSION ") unstable; urgency=medium");
}

// The copyright file is in Debian's machine-readable format and carries the
// holder and the licence of the source tree word for word.
TEST(Package, CopyrightCarriesTheLicenceOfTheSourceTree) {
  const auto copyright = read_file((INSTALLED_ROOT / "usr/share/doc/hanoi/copyright").string());
  EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright;
  std::smatch paragraph;
  ASSERT_TRUE(std::regex_search(copyright, paragraph,
                                std::regex(R"(\nFiles: \*\nCopyright: (.+)\nLicense: Expat\n((?: .*\n)+))")))
      << copyright;
  EXPECT_EQ("MIT License\n\nCopyright (c) " + paragraph[1].str() + "\n\n" + unindented(paragraph[2].str()),
            read_file(LICENSE_FILE));
}

// lintian shows the hardening tags only among its informational ones. A
// build without optimisation (Debug, as under the sanitizers) is not
// fortified, and lintian rightly says so.
TEST(Package, LintianReportsNoErrorWarningOrHardeningTag) {
  if (std::string(LINTIAN).empty()) {
    HANOI_LEAVE_OUT_MISSING("lintian", "lintian not found");
  }
  ProcessOptions options;
  options.arguments = {"--display-info", "--fail-on", "error,warning", package_file().string()};
  const auto result = run_process(LINTIAN, options);
  EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
  for (const auto& line : split_lines(result.out)) {
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
    if (FORTIFIED || line.find(": hardening-no-fortify-functions ") == std::string::npos) {
      EXPECT_EQ(line.find(": hardening-"), std::string::npos) << line;
    }
  }
}

// lintian looks for the other hardening features but not for this one.
TEST(Package, InstalledProgramHasStackCanaries) {
  const auto symbols = run_checked(READELF, {"--dyn-syms", "--wide", (INSTALLED_ROOT / "usr/bin/hanoi").string()});
  EXPECT_NE(symbols.out.find(" __stack_chk_fail"), std::string::npos) << symbols.out;
}

// A kernel maps a segment of a program only where it is aligned to its pages,
// which on a Raspberry Pi 5 are 16 KiB.
TEST(Package, InstalledProgramsSegmentsSuitTheLargestPagesOfItsMachine) {
  const auto headers =
      run_checked(READELF, {"--program-headers", "--wide", (INSTALLED_ROOT / "usr/bin/hanoi").string()});
  const std::regex load(R"(^\s*LOAD\s.*\s0x([0-9a-f]+)$)");
  std::size_t loads = 0;
  for (const auto& line : split_lines(headers.out)) {
    std::smatch alignment;
    if (std::regex_match(line, alignment, load)) {
      ++loads;
      EXPECT_EQ(std::stoul(alignment[1].str(), nullptr, 16) % LARGEST_PAGE_SIZE, 0U) << line;
    }
  }
  EXPECT_GT(loads, 0U) << headers.out;
}

}  // namespace
}  // namespace hanoi::testing
