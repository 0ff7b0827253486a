# Run by cpack on the staged package before it is packed: does to it what
# Debian's own packaging tools do to a package's files.

# The programs lose their symbols and the compiler's notes (the .comment
# section names the compiler of every object linked in), as dh_strip does.
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)
foreach(program ${programs})
  execute_process(
    COMMAND ${CPACK_KELDA_STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded ${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Manual pages and the changelog are kept compressed: gzip -9, without the
# file's name and time inside, so that every build packs the same bytes.
file(GLOB_RECURSE documents
  ${CPACK_TEMPORARY_DIRECTORY}/usr/share/man/*
  ${CPACK_TEMPORARY_DIRECTORY}/usr/share/doc/*/changelog)
foreach(document ${documents})
  if(NOT document MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9n ${document} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
