# SPDX-License-Identifier: MIT
# One date for everything a build stamps with a time (Qt's resources, the manual page, the
# package's archive members), so two builds of one commit give the same bytes: the
# SOURCE_DATE_EPOCH given, else the time of the last commit, else the date of the
# changelog's last entry (a tree unpacked without git).
set(BRELMOOR_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT BRELMOOR_SOURCE_DATE_EPOCH)
    find_package(Git QUIET)
    if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE BRELMOOR_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
    endif()
endif()
if(NOT BRELMOOR_SOURCE_DATE_EPOCH)
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in signature REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*  " "" changelog_date "${signature}")
    execute_process(COMMAND date -u -d "${changelog_date}" +%s
        OUTPUT_VARIABLE BRELMOOR_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT BRELMOOR_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no source date: SOURCE_DATE_EPOCH is '${BRELMOOR_SOURCE_DATE_EPOCH}'")
endif()
# CMake's own time stamps read it from the environment.
set(ENV{SOURCE_DATE_EPOCH} ${BRELMOOR_SOURCE_DATE_EPOCH})
message(STATUS "Source date: ${BRELMOOR_SOURCE_DATE_EPOCH}")
