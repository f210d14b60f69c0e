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

# pelorin_add_library(name SOURCES ... LIBS ...): a static library of the listed sources (an
# interface library when none is a .cpp), its headers reachable by plain name from its folder.
function(pelorin_add_library name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    if(arg_SOURCES MATCHES "\\.cpp")
        add_library(${name} STATIC ${arg_SOURCES})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${arg_LIBS})
    else()
        add_library(${name} INTERFACE ${arg_SOURCES})
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${arg_LIBS})
    endif()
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
