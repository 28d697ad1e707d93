# Shared by the project's scripts: where the project is, the Debian packages
# it needs, installing those that are missing, and building.

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# What building and running the program needs. OpenAL itself is loaded at run
# time; the development package brings its headers and the runtime library.
# libsndfile, which writes the sound files of a render, is linked.
RUN_PACKAGES=(cmake make g++ libopenal-dev libsndfile1-dev)

# What the tests and the benchmarks need on top: GoogleTest and Google
# Benchmark, valgrind for the memory check, sox to draw the spectrogram of a run
# and, with aplay, to read a render streamed through a pipe,
# groff to format the manual page, dpkg-dev and file for CPack to work out
# the Debian package's dependencies, lintian to check the package, pyte, a
# terminal emulator that shows what the terminal view's bytes draw, and the
# sound servers that the tests start for themselves to hear the program as a
# desktop user does: PulseAudio with parec and pactl, and PipeWire with its
# session manager, its PulseAudio service and a D-Bus of its own.
TEST_PACKAGES=("${RUN_PACKAGES[@]}" libgtest-dev libbenchmark-dev valgrind
               sox alsa-utils groff-base dpkg-dev file lintian python3-pyte
               pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon)

# What the arm64 build and its tests need on top: the cross compiler, qemu-user
# to run what it builds, and the arm64 libraries that it links or the tests
# load, installed through multiarch beside the host's (ensure_architecture):
# OpenAL Soft with the PulseAudio client its pulse backend loads, GoogleTest
# and libsndfile.
ARM64_PACKAGES=(g++-aarch64-linux-gnu qemu-user
                libopenal1:arm64 libopenal-dev:arm64 libpulse0:arm64 libgtest-dev:arm64 libsndfile1-dev:arm64)

# What the picture of the terminal view needs: pyte, which reads what the
# program draws, and ImageMagick with a monospace font, which draws it.
PICTURE_PACKAGES=(python3-pyte imagemagick fonts-dejavu-core)

# What the static analysis needs: clang-tidy, and the headers the sources include.
TIDY_PACKAGES=("${RUN_PACKAGES[@]}" clang-tidy-16 g++-mingw-w64-x86-64)

# What the fuzz targets need on top: clang and its libFuzzer runtime.
FUZZ_PACKAGES=("${TEST_PACKAGES[@]}" clang-14 libclang-rt-14-dev)

say() { printf 'hanoi: %s\n' "$*" >&2; }

# as_root COMMAND...: runs the command as root, through sudo when not root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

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

  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    say "missing packages: ${missing[*]}"
    say "install them as root: apt-get install ${missing[*]}"
    exit 1
  fi
  say "installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# How the test command configures its build, which the fixtures' rewrite shares.
TEST_CMAKE_ARGUMENTS=(-DHANOI_BUILD_TESTS=ON -DHANOI_BUILD_BENCHMARKS=ON)

# ensure_architecture ARCH: lets dpkg install packages of ARCH beside the
# host's own (multiarch), as packages named PACKAGE:ARCH.
ensure_architecture() {
  local architecture=$1
  command -v dpkg >/dev/null 2>&1 || return 0
  [ "$(dpkg --print-architecture)" = "$architecture" ] && return 0
  dpkg --print-foreign-architectures | grep -qx "$architecture" && return 0
  say "adding $architecture to dpkg's architectures"
  as_root dpkg --add-architecture "$architecture"
}

# processors: how many processors this machine has, 2 where it cannot say.
processors() { nproc 2>/dev/null || echo 2; }

# build_project BUILD_DIR [CMAKE_ARGUMENT...]: configures and builds, with
# BUILD_JOBS jobs (as many as there are processors if unset).
build_project() {
  local build_dir=$1
  shift
  cmake -S "$project_root" -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" --parallel "${BUILD_JOBS:-$(processors)}"
}

# forget_left_out BUILD_DIR: clears what the last run of the tests noted as
# left out, before they run again.
forget_left_out() { rm -f "$1/left-out/at-run.tsv"; }

# report_left_out BUILD_DIR: says in one line which groups of tests the build
# and the run of its tests left out, and why, each group once (see
# tests/support/left_out.hpp); nothing where none was. Under CI (CI set) it
# fails where a group was left out for want of a tool (the third column
# "missing"), since CI's install steps give every tool the tests use; a group
# that is not meaningful there ("not-here": an emulator, a sanitizer, a sound
# output of the machine's own) is only named.
report_left_out() {
  local lists=("$1"/left-out/*.tsv) line missing
  line=$(cat "${lists[@]}" 2>/dev/null |
         awk -F '\t' 'NF >= 2 && !seen[$1]++ { printf "%s%s (%s)", separator, $1, $2; separator = "; " }')
  if [ -n "$line" ]; then
    say "left out: $line"
  fi
  [ -n "${CI-}" ] || return 0
  missing=$(cat "${lists[@]}" 2>/dev/null |
            awk -F '\t' '$3 == "missing" && !seen[$1]++ { printf "%s%s", separator, $1; separator = "; " }')
  if [ -n "$missing" ]; then
    say "under CI no group may be left out for want of a tool that CI installs: $missing"
    return 1
  fi
}
