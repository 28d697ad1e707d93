// The Debian package that CPack builds, unpacked into a scratch root as dpkg
// would install it: what it declares, what it holds, and the installed program
// running once on OpenAL Soft's silent null backend.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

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

std::string control_field(const std::string& field) {
  ProcessOptions options;
  options.arguments = {"--field", package_file().string(), field};
  const auto result = run_process(DPKG_DEB, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  return result.out;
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

TEST(Package, InstalledProgramRunsOnTheNullBackend) {
  ProcessOptions options;
  options.arguments = {"1"};
  options.environment = {{"ALSOFT_DRIVERS", "null"}, {"ALSOFT_CONF", "/dev/null"}};
  const auto result = run_process((INSTALLED_ROOT / "usr/bin/hanoi").string(), options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Found device: No Output\nMoving disc size 1/1 from 1 to 3\n");
}

TEST(Package, InstallsTheManualPageCompressed) {
  ProcessOptions options;
  options.arguments = {"--decompress", "--stdout", (INSTALLED_ROOT / "usr/share/man/man1/hanoi.1.gz").string()};
  const auto result = run_process(GZIP, options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, read_file(MANUAL_PAGE));
}

}  // namespace
}  // namespace hanoi::testing
