# Fails when a source includes, however indirectly, what its layer may not
# see, and prints what the compiler says each source includes. The layers,
# from the bottom:
#
# - the shared vocabulary, below everyone and seeing only itself: the
#   headers of VOCABULARY (the moves, the pace, the sound stage, a line's
#   Written, a run's outcome, the tones, the stop requests, the waits and the
#   exit statuses) and their sources;
# - the audio layer, src/audio/, the only code that sees OpenAL,
#   libsndfile, the dynamic loader and the layer's internal headers, and
#   which sees nothing above it but the vocabulary;
# - above it all the rest: main, the command line, the words, the puzzle
#   run, the render's status line (progress), standard output (console),
#   the count of processors and the terminal view (src/view/). Of these, the
#   view, the words and the platform files (NAME_posix.cpp, NAME_windows.cpp)
#   see no header of the audio layer at all; the audio layer's types reach
#   them as plain values that main or the puzzle run makes of them.
#
# RULE names the rule to check:
#   no-openal       nothing outside src/audio/ sees OpenAL, libsndfile, the
#                   dynamic loader or the layer's internal headers
#   no-audio-header the view, the words and the platform files see no header
#                   of src/audio/
#   audio-below     src/audio/ sees only itself and the vocabulary
#   vocabulary      the vocabulary sees only itself
#
# The Windows files (NAME_windows.cpp and NAME_windows.hpp) are read by a
# compiler for POSIX systems, which does not have their system headers: those
# are taken as found and empty (-MG), so that the files' own includes are
# checked, and what a Windows header would include in turn is left to the
# Windows build.
#
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -DRULE=... -P check_includes.cmake
set(VOCABULARY exit_status.hpp pace.hpp run_outcome.hpp sound_stage.hpp stop.hpp stop_posix.hpp stop_windows.hpp
    tones.hpp tower_moves.hpp waits.hpp waits_posix.hpp waits_windows.hpp written.hpp)

# The files that `file` (relative to src/) includes, however indirectly, into
# `result`: the project's own relative to src/, the others as the compiler
# names them. A header is read as the only include of an empty source.
function(included_by file result)
  set(flags -std=c++23 -M -I "${SOURCE_DIR}/src")
  if(file MATCHES "_windows\\.(cpp|hpp)$")
    list(APPEND flags -MG)
  endif()
  if(file MATCHES "\\.hpp$")
    list(APPEND flags -x c++ -include "${SOURCE_DIR}/src/${file}" /dev/null)
  else()
    list(APPEND flags "${SOURCE_DIR}/src/${file}")
  endif()
  execute_process(COMMAND "${COMPILER}" ${flags} OUTPUT_VARIABLE dependencies COMMAND_ERROR_IS_FATAL ANY)
  # The first two words are the object and the source that the compiler read.
  string(REGEX REPLACE "[ \\\\\n]+" ";" dependencies "${dependencies}")
  list(REMOVE_AT dependencies 0 1)
  list(TRANSFORM dependencies REPLACE "^${SOURCE_DIR}/src/" "")
  list(REMOVE_ITEM dependencies "${file}")
  set(${result} "${dependencies}" PARENT_SCOPE)
endfunction()

# The project's own files in `files`: those that src/ holds.
function(own_of files result)
  set(own)
  foreach(file IN LISTS files)
    if(NOT IS_ABSOLUTE "${file}" AND EXISTS "${SOURCE_DIR}/src/${file}")
      list(APPEND own "${file}")
    endif()
  endforeach()
  set(${result} "${own}" PARENT_SCOPE)
endfunction()

if(RULE STREQUAL "no-openal")
  file(GLOB checked RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/view/*.cpp")
  set(forbidden "(^|/)AL/[^/]+$" "^audio/internal/" "(^|/)(sndfile|dlfcn)\\.h$")
  set(what "what only the audio layer may")
elseif(RULE STREQUAL "no-audio-header")
  file(GLOB checked RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/view/*.cpp" "${SOURCE_DIR}/src/words*.cpp"
       "${SOURCE_DIR}/src/*_posix.cpp" "${SOURCE_DIR}/src/*_windows.cpp")
  set(forbidden "^audio/")
  set(what "a header of the audio layer")
elseif(RULE STREQUAL "audio-below" OR RULE STREQUAL "vocabulary")
  list(TRANSFORM VOCABULARY REPLACE "\\." "\\\\." OUTPUT_VARIABLE vocabulary)
  list(JOIN vocabulary "|" vocabulary)
  if(RULE STREQUAL "audio-below")
    file(GLOB_RECURSE checked RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/audio/*.cpp")
    set(allowed "^(audio/.*|${vocabulary})$")
  else()
    set(checked ${VOCABULARY} tones.cpp tower_moves.cpp stop_posix.cpp stop_windows.cpp waits.cpp waits_posix.cpp
        waits_windows.cpp)
    set(allowed "^(${vocabulary})$")
  endif()
  set(what "what is above it")
else()
  message(FATAL_ERROR "RULE is one of no-openal, no-audio-header, audio-below, vocabulary; not '${RULE}'")
endif()
if(NOT checked)
  message(FATAL_ERROR "no sources found in ${SOURCE_DIR}/src")
endif()

set(broken)
foreach(file IN LISTS checked)
  included_by("${file}" dependencies)
  own_of("${dependencies}" own)
  set(seen)
  if(DEFINED allowed)
    foreach(dependency IN LISTS own)
      if(NOT dependency MATCHES "${allowed}")
        list(APPEND seen "${dependency}")
      endif()
    endforeach()
  else()
    foreach(dependency IN LISTS dependencies)
      foreach(pattern IN LISTS forbidden)
        if(dependency MATCHES "${pattern}")
          list(APPEND seen "${dependency}")
        endif()
      endforeach()
    endforeach()
  endif()
  list(JOIN own " " listed)
  message(STATUS "${file} includes: ${listed}")
  if(seen)
    list(JOIN seen " " seen)
    list(APPEND broken "${file} sees ${what}: ${seen}")
  endif()
endforeach()
if(broken)
  list(JOIN broken "\n" broken)
  message(FATAL_ERROR "${broken}")
endif()
