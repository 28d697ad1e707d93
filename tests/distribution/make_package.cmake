# Builds the Debian package into OUT and unpacks it into OUT/root, as dpkg
# would install it but without touching the system.
#
#   cmake -DCPACK=... -DDPKG=... -DCONFIG=.../CPackConfig.cmake -DOUT=... -P make_package.cmake

file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${CONFIG}" -B "${OUT}"
                COMMAND_ERROR_IS_FATAL ANY)
file(GLOB packages "${OUT}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${OUT}, found ${count}: ${packages}")
endif()
execute_process(COMMAND "${DPKG}" -x ${packages} "${OUT}/root" COMMAND_ERROR_IS_FATAL ANY)
