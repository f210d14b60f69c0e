# The configure for macOS of scripts/check-macos-link: that of scripts/check-macos-sdk, and
# everything linked for the target with ld64.lld against the SDK's stubs.
#   PELORIN_MACOS_LD      ld64.lld
#   PELORIN_MACOS_LINKER  the launcher every compile and link runs through (scripts/lib/
#                         macos-link): compiles see the libraries' headers without the host's C
#                         library; links take the stub of a Mac library in place of the host's
#   PELORIN_HOST_TOOLS    the host's build of the tools the build runs (the icon's renderer)
include(${CMAKE_CURRENT_LIST_DIR}/macos-sdk-toolchain.cmake)

# Clang 14 names the target's version to the linker with -platform_version only for a linker it
# believes new enough.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT
        "-fuse-ld=lld --ld-path=$ENV{PELORIN_MACOS_LD} -mlinker-version=705")
endforeach()
foreach(lang C CXX OBJC OBJCXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER "$ENV{PELORIN_MACOS_LINKER};--compile")
    set(CMAKE_${lang}_LINKER_LAUNCHER "$ENV{PELORIN_MACOS_LINKER}")
endforeach()
# The build's own executables that it runs (the icon's renderer) are Mac programs: the host's
# build of the same sources runs in their place. Tests are listed when CTest runs, not after
# each link.
set(CMAKE_CROSSCOMPILING_EMULATOR "$ENV{PELORIN_MACOS_LINKER};--host-tool")
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
