# Cross-builds the program and the fake OpenAL library for Windows with
# mingw-w64, for the tests that run them under Wine.
#
#   cmake -DSOURCE=DIR -DBINARY=DIR -DOPENAL_INCLUDE_DIR=DIR -P cross_build.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}
    --toolchain ${SOURCE}/cmake/mingw-w64-x86_64.cmake
    -DOPENAL_INCLUDE_DIR=${OPENAL_INCLUDE_DIR}
    -DHANOI_WARNINGS_AS_ERRORS=ON -DHANOI_BUILD_FAKE_OPENAL=ON
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel --target hanoi fake_openal
  COMMAND_ERROR_IS_FATAL ANY)
