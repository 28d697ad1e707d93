# Fails when a source above the audio layer includes, however indirectly, an
# OpenAL header or one of the audio layer's internal headers, and prints what
# the compiler says each source includes.
#
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -DSOURCES="main.cpp;puzzle.cpp" -P check_includes.cmake
foreach(source IN LISTS SOURCES)
  execute_process(
    COMMAND "${COMPILER}" -std=c++23 -M -I "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/${source}"
    OUTPUT_VARIABLE dependencies
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "[ \\\\\n]+" ";" dependencies "${dependencies}")
  set(own)
  set(forbidden)
  foreach(file IN LISTS dependencies)
    if(file MATCHES "/AL/[^/]+$" OR file MATCHES "/audio/internal/")
      list(APPEND forbidden "${file}")
    elseif(file MATCHES "^${SOURCE_DIR}/src/")
      string(REPLACE "${SOURCE_DIR}/src/" "" file "${file}")
      list(APPEND own "${file}")
    endif()
  endforeach()
  list(JOIN own " " own)
  message(STATUS "${source} includes: ${own}")
  if(forbidden)
    message(FATAL_ERROR "${source} sees what only the audio layer may: ${forbidden}")
  endif()
endforeach()
