# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: GoogleTest and the C++ runtime's threads need it.
set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)

# Headers and libraries come from the mingw tree and the prefixes we pass,
# programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# FLTK 1.3's headers test WIN32, which g++ leaves undefined in strict C++.
set(CMAKE_C_FLAGS_INIT "-DWIN32")
set(CMAKE_CXX_FLAGS_INIT "-DWIN32")
# Self-contained programs: the C and C++ runtimes and winpthread linked in,
# so nothing but Windows' own DLLs is needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release programs without symbols or debug information: the static runtime
# libraries bring a megabyte of it into each program.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
