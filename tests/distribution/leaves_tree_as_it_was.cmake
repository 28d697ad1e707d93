# Runs a command in the source tree and fails when the tree's status, as
# `git status --porcelain` gives it, reads otherwise after it than before:
# whatever a documented command makes belongs under the build folder.
#
#   cmake -DGIT=... -DSOURCE=... "-DCOMMAND=cpack;--config;..." -P leaves_tree_as_it_was.cmake
#
# Outside a git checkout, or without git, there is nothing to compare: it says
# so in a line that the test's SKIP_REGULAR_EXPRESSION takes for a skip.

function(tree_status out)
  execute_process(COMMAND "${GIT}" -C "${SOURCE}" status --porcelain --untracked-files=all
                  OUTPUT_VARIABLE status RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message("left out: ${SOURCE} is not a git checkout")
    set(${out} "" PARENT_SCOPE)
    set(not_a_checkout TRUE PARENT_SCOPE)
    return()
  endif()
  set(${out} "${status}" PARENT_SCOPE)
endfunction()

if(NOT GIT)
  message("left out: git is not installed")
  return()
endif()
tree_status(before)
if(not_a_checkout)
  return()
endif()
execute_process(COMMAND ${COMMAND} WORKING_DIRECTORY "${SOURCE}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
tree_status(after)
if(NOT after STREQUAL before)
  message(FATAL_ERROR "\"${COMMAND}\" changed the source tree; git status --porcelain before:\n"
                      "${before}\nand after:\n${after}")
endif()
