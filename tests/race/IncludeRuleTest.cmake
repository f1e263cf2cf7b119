# SPDX-License-Identifier: MIT
# The build's include check on the race rules: it passes their own files, and fails a file
# that includes Qt, SDL, a window's header or an include it cannot read.
#   cmake -DCHECK=StandardIncludesOnly.cmake -DRACE=race/ -DSCRATCH=dir -P IncludeRuleTest.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB own ${RACE}/*.h ${RACE}/*.cpp)
execute_process(COMMAND ${CMAKE_COMMAND} "-DFILES=${own}" -P ${CHECK}
    RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the rules' own files fail the check:\n${said}")
endif()

file(MAKE_DIRECTORY ${SCRATCH})
set(cases "<SDL2/SDL.h>" "<SDL.h>" "<QString>" "<QtCore/QObject>" "<fluidsynth.h>"
    "\"ui/Form1.h\"" "\"sound/Sound.h\"" "\"../ui/Form1.h\"" "BRELMOOR_HEADER")
set(failures "")
foreach(include IN LISTS cases)
    set(file ${SCRATCH}/Bad.cpp)
    file(WRITE ${file} "#include \"race/Race.h\"\n  #  include ${include}\n#include <vector>\n")
    execute_process(COMMAND ${CMAKE_COMMAND} "-DFILES=${file}" -P ${CHECK}
        RESULT_VARIABLE status ERROR_VARIABLE said)
    if(status EQUAL 0)
        list(APPEND failures "#include ${include} passed the check")
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n" failures)
    message(FATAL_ERROR "${failures}")
endif()
