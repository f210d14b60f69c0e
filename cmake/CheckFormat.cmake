# cmake -DSOURCE_DIR=... -DCLANG_FORMAT=... -P CheckFormat.cmake: fails naming every tracked C++
# file that the repository's .clang-format would change.
execute_process(COMMAND git ls-files -- *.cpp *.h *.mm *.c
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE listed RESULT_VARIABLE listing OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT listing EQUAL 0)
    message(FATAL_ERROR "cannot list the tracked files (not a git checkout?)")
endif()
string(REPLACE "\n" ";" files "${listed}")
list(LENGTH files checked)
# One run over every file; its warnings name the files it would change.
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result
                ERROR_VARIABLE warnings OUTPUT_QUIET)
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: (warning|error)" places "${warnings}")
    set(unformatted "")
    foreach(place IN LISTS places)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: (warning|error)$" "" file "${place}")
        list(APPEND unformatted ${file})
    endforeach()
    list(REMOVE_DUPLICATES unformatted)
    string(REPLACE ";" "\n  " shown "${unformatted}")
    message(FATAL_ERROR "not formatted (run clang-format -i on them):\n  ${shown}")
endif()
message(STATUS "${checked} files formatted")
