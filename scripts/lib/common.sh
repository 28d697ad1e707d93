# Shared by the project's scripts: where the project is, the Debian packages
# it needs, installing those that are missing, and building.

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# What building and running the program needs. OpenAL itself is loaded at run
# time; the development package brings its headers and the runtime library.
# libsndfile, which writes the sound files of a render, is linked.
RUN_PACKAGES=(cmake make g++ libopenal-dev libsndfile1-dev)

# What the tests and the benchmarks need on top: GoogleTest and Google
# Benchmark, valgrind for the memory check, sox to draw the spectrogram of a WAV run,
# groff to format the manual page, dpkg-dev and file for CPack to work out
# the Debian package's dependencies, lintian to check the package, and the
# sound servers that the tests start for themselves to hear the program as a
# desktop user does: PulseAudio with parec and pactl, and PipeWire with its
# session manager, its PulseAudio service and a D-Bus of its own.
TEST_PACKAGES=("${RUN_PACKAGES[@]}" libgtest-dev libbenchmark-dev valgrind
               sox groff-base dpkg-dev file lintian
               pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon)

# What the static analysis needs: clang-tidy, and the headers the sources include.
TIDY_PACKAGES=("${RUN_PACKAGES[@]}" clang-tidy-16)

# What the fuzz targets need on top: clang and its libFuzzer runtime.
FUZZ_PACKAGES=("${TEST_PACKAGES[@]}" clang-14 libclang-rt-14-dev)

say() { printf 'hanoi: %s\n' "$*" >&2; }

# ensure_packages PACKAGE...: installs the packages that are not installed yet,
# through apt-get as root, through sudo otherwise, or says which to install.
ensure_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    say "not a Debian-based system; make sure these (or their equivalents) are installed: $*"
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii' ||
      missing+=("$package")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0

  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      say "missing packages: ${missing[*]}"
      say "install them as root: apt-get install ${missing[*]}"
      exit 1
    fi
    as_root=(sudo)
  fi
  say "installing ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# How the test command configures its build, which the fixtures' rewrite shares.
TEST_CMAKE_ARGUMENTS=(-DHANOI_BUILD_TESTS=ON -DHANOI_BUILD_BENCHMARKS=ON)

# build_project BUILD_DIR [CMAKE_ARGUMENT...]: configures and builds.
build_project() {
  local build_dir=$1
  shift
  cmake -S "$project_root" -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)"
}

# forget_left_out BUILD_DIR: clears what the last run of the tests noted as
# left out, before they run again.
forget_left_out() { rm -f "$1/left-out/at-run.tsv"; }

# report_left_out BUILD_DIR: says in one line which groups of tests the build
# and the run of its tests left out, and why, each group once (see
# tests/support/left_out.hpp); nothing where none was.
report_left_out() {
  local line
  line=$(cat "$1"/left-out/*.tsv 2>/dev/null |
         awk -F '\t' 'NF >= 2 && !seen[$1]++ { printf "%s%s (%s)", separator, $1, $2; separator = "; " }')
  if [ -n "$line" ]; then
    say "left out: $line"
  fi
}
