# Fails where the name of a test of the build holds a space, and names each
# such test. CTest starts the longest tests first, by their times in the last
# run, which it keeps in a file of names and figures split at spaces: a test
# whose name holds one has no time there, and starts last of all. Such a name
# comes from gtest_discover_tests without NO_PRETTY_VALUES, which keeps a
# parameter's "# GetParam() = ..." in it.
#
#   cmake -DCTEST=ctest -DBUILD_DIR=build -P check_test_names.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} --show-only
                RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed: ${errors}")
endif()
# A test that the build leaves out is listed with " (Disabled)" after its name.
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" listed "${listing}")
set(spaced)
foreach(line IN LISTS listed)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  string(REGEX REPLACE " \\(Disabled\\)$" "" name "${name}")
  if(name MATCHES " ")
    list(APPEND spaced "${line}")
  endif()
endforeach()
if(spaced)
  list(JOIN spaced "\n  " named)
  message(FATAL_ERROR "test names that hold a space, which CTest keeps no time for:\n  ${named}")
endif()
