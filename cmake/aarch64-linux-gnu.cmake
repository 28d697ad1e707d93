# Cross-builds for 64-bit ARM Linux (a Raspberry Pi 4 or 5 on a 64-bit OS)
# with Debian's g++-aarch64-linux-gnu, against the arm64 libraries that
# multiarch installs beside the host's (dpkg --add-architecture arm64):
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
# The tests run the programs under qemu-user. It is given no -L: the arm64
# loader and libraries are found where multiarch put them, as on an arm64
# Debian, rather than in the cross compiler's own /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
find_program(HANOI_QEMU_AARCH64 qemu-aarch64 DOC "qemu-user's arm64 emulator (Debian: qemu-user)")
if(HANOI_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HANOI_QEMU_AARCH64})
endif()
# CPack would otherwise ask dpkg, which names the host's architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
