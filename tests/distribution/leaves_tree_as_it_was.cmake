# Runs a command in the source tree and fails when it leaves a file there that
# git neither tracks nor ignores: whatever a documented command makes belongs
# under the build folder. Only files that were not there before count, so that
# edits made while the tests run do not.
#
#   cmake -DGIT=... -DSOURCE=... -DLEFT_OUT=... "-DCOMMAND=cpack;--config;..." -P leaves_tree_as_it_was.cmake
#
# Outside a git checkout, or without git, there is nothing to compare: it says
# so in a line that the test's SKIP_REGULAR_EXPRESSION takes for a skip, and
# notes it in LEFT_OUT, the list of what the run of the tests left out.

function(leave_out reason)
  message("left out: ${reason}")
  file(APPEND "${LEFT_OUT}" "the source tree test\t${reason}\n")
endfunction()

function(untracked_files out)
  execute_process(COMMAND "${GIT}" -C "${SOURCE}" ls-files --others --exclude-standard
                  OUTPUT_VARIABLE files RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(not_a_checkout TRUE PARENT_SCOPE)
  endif()
  string(STRIP "${files}" files)
  string(REPLACE "\n" ";" files "${files}")
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

if(NOT GIT)
  leave_out("git is not installed")
  return()
endif()
untracked_files(before)
if(not_a_checkout)
  leave_out("${SOURCE} is not a git checkout")
  return()
endif()
execute_process(COMMAND ${COMMAND} WORKING_DIRECTORY "${SOURCE}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
untracked_files(after)
if(before)
  list(REMOVE_ITEM after ${before})
endif()
if(after)
  list(JOIN after "\n  " left)
  message(FATAL_ERROR "\"${COMMAND}\" left files in the source tree:\n  ${left}")
endif()
