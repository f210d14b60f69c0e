# cmake -DSOURCE_DIR=... -P CheckListed.cmake: fails naming every tracked .cpp or .mm file that
# no CMakeLists.txt lists, since the build compiles only listed sources and a test file left out
# would silently never run.
execute_process(COMMAND git ls-files -- *.cpp *.mm
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE listed RESULT_VARIABLE listing OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT listing EQUAL 0)
    message(FATAL_ERROR "cannot list the tracked files (not a git checkout?)")
endif()
execute_process(COMMAND git ls-files -- *CMakeLists.txt *.cmake
                WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE builds
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" builds "${builds}")
set(text "")
foreach(build IN LISTS builds)
    file(READ ${SOURCE_DIR}/${build} content)
    string(APPEND text "${content}\n")
endforeach()
string(REPLACE "\n" ";" files "${listed}")
set(missing "")
foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    string(FIND "${text}" "${name}" at)
    if(at EQUAL -1)
        list(APPEND missing ${file})
    endif()
endforeach()
if(missing)
    string(REPLACE ";" "\n  " shown "${missing}")
    message(FATAL_ERROR "not listed in any CMakeLists.txt:\n  ${shown}")
endif()
