# Run by CPack on the staged files before it packs them: compresses every
# manual page, as Debian ships them. -n leaves the time out, so the same page
# always packs to the same bytes.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man*/*.[1-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
