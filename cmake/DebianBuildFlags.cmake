# SPDX-License-Identifier: MIT
# Debian's hardening flags, as dpkg-buildflags gives them to every package it builds:
# _FORTIFY_SOURCE, the stack protector, and a read-only relocation table bound at start
# (relro and bindnow). The sanitizers' build leaves them out, since _FORTIFY_SOURCE
# wraps the very calls that AddressSanitizer intercepts. They come from dpkg-buildflags
# where it is installed (Debian's package dpkg-dev); a build without it says so and goes on.
option(BRELMOOR_HARDENING "Build with Debian's hardening flags from dpkg-buildflags" OFF)
if(BRELMOOR_HARDENING)
    find_program(BRELMOOR_DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT BRELMOOR_DPKG_BUILDFLAGS)
        message(STATUS "Hardening: no dpkg-buildflags (Debian package dpkg-dev), so none of Debian's hardening flags")
    endif()
endif()
if(BRELMOOR_HARDENING AND BRELMOOR_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        # Bindnow is not on by default; "+all" asks for every hardening feature.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${BRELMOOR_DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags
            OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        if(kind STREQUAL LDFLAGS)
            add_link_options(${flags})
        else()
            add_compile_options(${flags})
        endif()
        message(STATUS "Hardening ${kind}: ${flags}")
    endforeach()
    # What the compiler writes names no folder of the build: dpkg-buildflags maps the source
    # folder to ".", but not one whose name holds a space, and not a build folder elsewhere.
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${PROJECT_BINARY_DIR} NORMALIZE build_inside_source)
    if(NOT build_inside_source)
        add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
    endif()
endif()
