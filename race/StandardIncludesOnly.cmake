# SPDX-License-Identifier: MIT
# Fails when a file of the race rules includes anything but the rules' own headers, the
# players' interface and the C++ standard library: the rules build and are tested with
# neither Qt nor SDL, and a window or a sound device must never creep in by an include.
#   cmake -DFILES="a.cpp;b.h" [-DSTAMP=file] -P StandardIncludesOnly.cmake
cmake_minimum_required(VERSION 3.25)
set(standard
    algorithm any array atomic barrier bit bitset charconv chrono cmath compare complex
    concepts condition_variable coroutine cstddef cstdint cstdio cstdlib cstring ctime
    cassert cctype cerrno cfloat cinttypes climits clocale csignal cstdarg cwchar cwctype
    deque exception execution expected filesystem format forward_list fstream functional
    future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list
    locale map memory memory_resource mutex new numbers numeric optional ostream queue
    random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location
    span sstream stack stdexcept stop_token streambuf string string_view syncstream
    system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
    utility valarray variant vector version)
set(faults "")
foreach(file IN LISTS FILES)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
            if(NOT CMAKE_MATCH_1 IN_LIST standard)
                list(APPEND faults "${file}: <${CMAKE_MATCH_1}> is not of the C++ standard library")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
            set(header ${CMAKE_MATCH_1})
            if(NOT header MATCHES "^race/[A-Za-z]+\\.h$" AND NOT header STREQUAL "sound/SoundPlayer.h")
                list(APPEND faults "${file}: \"${header}\" is neither the rules' own nor the players' interface")
            endif()
        else()
            list(APPEND faults "${file}: an include by macro, which this check cannot read: ${line}")
        endif()
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "The race rules include only their own headers, sound/SoundPlayer.h and the standard library:\n${faults}")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
