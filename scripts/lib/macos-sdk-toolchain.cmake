# A configure for macOS on Apple silicon from any host, for scripts/check-macos-sdk: the build's
# own lists decide which files the Apple build compiles, with which options. Nothing is linked
# or run for the target; the compiler only has to parse. PELORIN_MACOS_SDK is the SDK folder.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
# Darwin 23 is macOS 14.
set(CMAKE_SYSTEM_VERSION 23.2)
set(CMAKE_OSX_ARCHITECTURES arm64)
set(CMAKE_OSX_SYSROOT "$ENV{PELORIN_MACOS_SDK}")
foreach(lang C CXX OBJC OBJCXX)
    set(CMAKE_${lang}_COMPILER_TARGET arm64-apple-macos14.0)
endforeach()
# Full paths (PELORIN_CLANG, PELORIN_CLANGXX): CMake's Apple setup does not search PATH for them.
set(CMAKE_C_COMPILER "$ENV{PELORIN_CLANG}")
set(CMAKE_CXX_COMPILER "$ENV{PELORIN_CLANGXX}")
set(CMAKE_OBJC_COMPILER "$ENV{PELORIN_CLANG}")
set(CMAKE_OBJCXX_COMPILER "$ENV{PELORIN_CLANGXX}")
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_OBJCXX_FLAGS_INIT -stdlib=libc++)
if(NOT CMAKE_HOST_APPLE)
    # Apple's archiver and install_name_tool are not there elsewhere; the latter is asked for
    # by CMake's Apple setup but never run, since nothing is linked.
    set(CMAKE_AR llvm-ar)
    set(CMAKE_RANLIB llvm-ranlib)
    set(CMAKE_INSTALL_NAME_TOOL true)
endif()
# Configure checks compile, never link: there is no Apple linker here.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Host packages (Qt's, ICU's, GoogleTest's CMake files) are found on the host, in its
# multiarch folders too (PELORIN_HOST_MULTIARCH); headers and frameworks of the system come from
# the SDK.
if(DEFINED ENV{PELORIN_HOST_MULTIARCH})
    set(CMAKE_LIBRARY_ARCHITECTURE "$ENV{PELORIN_HOST_MULTIARCH}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE NEVER)
