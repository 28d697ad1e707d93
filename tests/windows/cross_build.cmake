# Cross-builds the program, the library of the terminal view, the fake OpenAL
# library (whole, and lacking an entry point) and the console's event sender
# for Windows with mingw-w64, for the tests that run them under Wine.
#
#   cmake -DSOURCE=DIR -DBINARY=DIR -DOPENAL_INCLUDE_DIR=DIR -P cross_build.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}
    --toolchain ${SOURCE}/cmake/mingw-w64-x86_64.cmake
    -DOPENAL_INCLUDE_DIR=${OPENAL_INCLUDE_DIR}
    -DHANOI_WARNINGS_AS_ERRORS=ON -DHANOI_BUILD_CROSS_TEST_PARTS=ON
  COMMAND_ERROR_IS_FATAL ANY)
# As many jobs as the test command was given (BUILD_JOBS), or as the machine
# has processors: a bare --parallel lets make start every job it can at once.
if(DEFINED ENV{BUILD_JOBS})
  set(processors $ENV{BUILD_JOBS})
else()
  cmake_host_system_information(RESULT processors QUERY NUMBER_OF_LOGICAL_CORES)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel ${processors}
    --target hanoi hanoi_view fake_openal fake_openal_lacking console_event
  COMMAND_ERROR_IS_FATAL ANY)
