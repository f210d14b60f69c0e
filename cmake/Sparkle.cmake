# Sparkle 2, the Mac's update framework, found as the Mac's Qt applications find it: in the
# folder given as SPARKLE_ROOT (one that holds Sparkle.framework, as Sparkle's distribution
# does), else in Homebrew's cask (`brew install --cask sparkle`, under the Caskroom, the newest
# version there). Defines the interface target pelorin_sparkle (headers and link) and
# PELORIN_SPARKLE_FRAMEWORK, the framework the bundle embeds.
set(SPARKLE_ROOT "$ENV{SPARKLE_ROOT}" CACHE PATH
    "Folder that holds Sparkle.framework (Sparkle's distribution); Homebrew's cask when empty")

set(pelorin_sparkle_candidates)
if(SPARKLE_ROOT)
    list(APPEND pelorin_sparkle_candidates "${SPARKLE_ROOT}")
else()
    execute_process(COMMAND brew --prefix OUTPUT_VARIABLE pelorin_brew_prefix
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    foreach(prefix ${pelorin_brew_prefix} /opt/homebrew /usr/local)
        file(GLOB versions LIST_DIRECTORIES true "${prefix}/Caskroom/sparkle/*")
        list(SORT versions COMPARE NATURAL ORDER DESCENDING)
        list(APPEND pelorin_sparkle_candidates ${versions})
    endforeach()
endif()
set(PELORIN_SPARKLE_FRAMEWORK "")
foreach(folder ${pelorin_sparkle_candidates})
    if(EXISTS "${folder}/Sparkle.framework/Headers/Sparkle.h")
        set(PELORIN_SPARKLE_FRAMEWORK "${folder}/Sparkle.framework")
        break()
    endif()
endforeach()
if(NOT PELORIN_SPARKLE_FRAMEWORK)
    message(FATAL_ERROR "Sparkle.framework not found: `brew install --cask sparkle`, or give "
        "SPARKLE_ROOT, a folder that holds Sparkle.framework (looked in: "
        "${pelorin_sparkle_candidates}).")
endif()
get_filename_component(pelorin_sparkle_folder "${PELORIN_SPARKLE_FRAMEWORK}" DIRECTORY)

set(pelorin_sparkle_version "(version unknown)")
set(pelorin_sparkle_plist "${PELORIN_SPARKLE_FRAMEWORK}/Resources/Info.plist")
if(EXISTS "${pelorin_sparkle_plist}")
    file(READ "${pelorin_sparkle_plist}" pelorin_sparkle_info)
    if(pelorin_sparkle_info MATCHES
       "<key>CFBundleShortVersionString</key>[ \t\r\n]*<string>([^<]*)</string>")
        set(pelorin_sparkle_version "${CMAKE_MATCH_1}")
    endif()
endif()
message(STATUS "Update controller on the Mac: Sparkle ${pelorin_sparkle_version} "
               "(${PELORIN_SPARKLE_FRAMEWORK})")

add_library(pelorin_sparkle INTERFACE)
target_compile_options(pelorin_sparkle INTERFACE "-F${pelorin_sparkle_folder}")
target_link_libraries(pelorin_sparkle INTERFACE "-F${pelorin_sparkle_folder}"
    "-framework Sparkle" "-framework Foundation")
# The framework's install name is @rpath/Sparkle.framework/…: programs run from the build
# folder (the tests) find it where it was found; the application finds its own copy in
# Contents/Frameworks (packaging/MacBundle.cmake).
list(APPEND CMAKE_BUILD_RPATH "${pelorin_sparkle_folder}")
