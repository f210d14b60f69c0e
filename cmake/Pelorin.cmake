# pelorin_add_test(name SOURCES ... LIBS ... [PREFIX p]): one GoogleTest binary registered with
# CTest (test names prefixed with p, for a second build of the same tests).
# Tests run offscreen and with their own data folders, never the user's.
function(pelorin_add_test name)
    cmake_parse_arguments(arg "" "PREFIX" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBS} pelorin_testmain GTest::gtest GTest::gmock)
    # An empty TEST_PREFIX is a warning from CMake 3.31 on.
    set(prefix)
    if(arg_PREFIX)
        set(prefix TEST_PREFIX "${arg_PREFIX}")
    endif()
    gtest_discover_tests(${name} ${prefix}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# pelorin_add_library(name SOURCES ... LIBS ...): a static library of the listed sources, its
# headers reachable by plain name from its folder.
function(pelorin_add_library name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_LIBS})
endfunction()

# pelorin_share_real_time(target regex): the target's tests whose names match `regex` time
# wall-clock limits or need a display; they take one CTest resource lock, so that `ctest -j`
# never runs two of them against each other. Applied when ctest reads the discovered tests.
function(pelorin_share_real_time target regex)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_real_time.cmake)
    file(WRITE ${script}
        "foreach(test IN LISTS ${target}_TESTS)\n"
        "    if(test MATCHES \"${regex}\")\n"
        "        set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK pelorin_real_time)\n"
        "    endif()\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# pelorin_apple_sources(target [OBJC_ARC] files...): sources only the Apple build compiles, added
# to the target there (Objective-C++ with ARC when OBJC_ARC is given). Elsewhere they are noted,
# so that the listed-sources check counts them as listed though this build compiles none.
function(pelorin_apple_sources target)
    cmake_parse_arguments(arg "OBJC_ARC" "" "" ${ARGN})
    set(files ${arg_UNPARSED_ARGUMENTS})
    if(APPLE)
        target_sources(${target} PRIVATE ${files})
        if(arg_OBJC_ARC)
            set_source_files_properties(${files} PROPERTIES COMPILE_OPTIONS -fobjc-arc)
        endif()
    else()
        pelorin_note_elsewhere(${files})
    endif()
endfunction()

# pelorin_other_platform(files...): listed sources of the other platform's backends, which this
# build keeps out of the compile (and the listed-sources check counts as listed).
function(pelorin_other_platform)
    set_source_files_properties(${ARGN} PROPERTIES HEADER_FILE_ONLY ON)
    pelorin_note_elsewhere(${ARGN})
endfunction()

function(pelorin_note_elsewhere)
    set(files ${ARGN})
    list(TRANSFORM files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_property(GLOBAL APPEND PROPERTY PELORIN_ELSEWHERE_SOURCES ${files})
endfunction()
