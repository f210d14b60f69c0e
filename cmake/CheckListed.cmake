# cmake -DSOURCE_DIR=... -DCOMPILED=compile_commands.json -DELSEWHERE=file -P CheckListed.cmake:
# fails naming every tracked .cpp or .mm file that no target of its own list compiles, since a
# test file left out of its list would silently never run. What counts is what the build itself
# compiles (its compile commands), by a target of the CMakeLists.txt nearest above the file or
# of one below that: a second build elsewhere (the Mac's run of tests/e2e) does not stand in for
# the file's own. Files only another platform's build compiles are one absolute path a line in
# ELSEWHERE. Names are never matched as text.
cmake_minimum_required(VERSION 3.25)
if(EXISTS ${SOURCE_DIR}/.git)
    execute_process(COMMAND git ls-files -- *.cpp *.mm
                    WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE tracked RESULT_VARIABLE listing
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT listing EQUAL 0)
        message(FATAL_ERROR "cannot list the tracked files")
    endif()
    string(REPLACE "\n" ";" tracked "${tracked}")
else()
    # A copy without its history: the project's own folders stand for the tracked files.
    set(tracked "")
    foreach(folder src tests bench fuzz packaging update)
        file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
             ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.mm)
        list(APPEND tracked ${found})
    endforeach()
endif()
file(REAL_PATH ${SOURCE_DIR} root)

# Each compiled file with the folders of the targets compiling it: a target's objects lie in
# its folder's mirror in the build, <folder>/CMakeFiles/<target>.dir/.
if(NOT EXISTS ${COMPILED})
    message(FATAL_ERROR "${COMPILED} is missing: configure with a generator that writes it")
endif()
file(STRINGS ${COMPILED} lines REGEX "^[ \t]*\"(command|file)\": ")
set(folder "")
foreach(line IN LISTS lines)
    if(line MATCHES " -o ([^ ]+)")
        string(FIND "${CMAKE_MATCH_1}" "CMakeFiles/" at)
        string(SUBSTRING "${CMAKE_MATCH_1}" 0 ${at} folder)
        string(REGEX REPLACE "/$" "" folder "${folder}")
    elseif(line MATCHES "^[ \t]*\"file\": \"(.*)\",?$")
        file(REAL_PATH "${CMAKE_MATCH_1}" file)
        file(RELATIVE_PATH file ${root} ${file})
        list(APPEND "compiled:${file}" "/${folder}")
    endif()
endforeach()
file(STRINGS ${ELSEWHERE} elsewhere)
foreach(file IN LISTS elsewhere)
    file(REAL_PATH "${file}" file)
    file(RELATIVE_PATH file ${root} ${file})
    list(APPEND "compiled:${file}" "elsewhere")
endforeach()

set(missing "")
foreach(file IN LISTS tracked)
    # The folder whose CMakeLists.txt lists the file.
    get_filename_component(home ${file} DIRECTORY)
    while(home AND NOT EXISTS ${root}/${home}/CMakeLists.txt)
        get_filename_component(home ${home} DIRECTORY)
    endwhile()
    set(found FALSE)
    foreach(folder IN LISTS "compiled:${file}")
        if(folder STREQUAL "elsewhere" OR "${folder}/" MATCHES "^/${home}/" OR NOT home)
            set(found TRUE)
        endif()
    endforeach()
    if(NOT found)
        list(APPEND missing ${file})
    endif()
endforeach()
if(missing)
    string(REPLACE ";" "\n  " shown "${missing}")
    message(FATAL_ERROR "compiled by no target of its own CMakeLists.txt:\n  ${shown}")
endif()
