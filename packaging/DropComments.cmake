# SPDX-License-Identifier: MIT
# Run by CPack on the staged package, after stripping: removes the compiler's version notes
# (.comment) from the programs, as Debian's own packaging tools do, since nothing reads them.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND ${CPACK_BRELMOOR_OBJCOPY} --remove-section=.comment ${file}
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
