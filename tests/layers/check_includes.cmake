# Fails when a source above the audio layer (every source in src/ and
# src/view/, but none in src/audio/) includes, however indirectly, an OpenAL header, libsndfile's,
# the dynamic loader's or one of the audio layer's internal headers, and
# prints what the compiler says each source includes. The Windows files are
# read by a compiler for POSIX systems, which does not have their system
# headers: they are left to the Windows build.
#
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -P check_includes.cmake
file(GLOB sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/view/*.cpp")
list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
if(NOT sources)
  message(FATAL_ERROR "no sources found in ${SOURCE_DIR}/src")
endif()
foreach(source IN LISTS sources)
  execute_process(
    COMMAND "${COMPILER}" -std=c++23 -M -I "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/${source}"
    OUTPUT_VARIABLE dependencies
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "[ \\\\\n]+" ";" dependencies "${dependencies}")
  set(own)
  set(forbidden)
  foreach(file IN LISTS dependencies)
    if(file MATCHES "/AL/[^/]+$" OR file MATCHES "/audio/internal/" OR file MATCHES "/(sndfile|dlfcn)\\.h$")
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
