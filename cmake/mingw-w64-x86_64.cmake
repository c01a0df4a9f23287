# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix threads variant, whose
# libstdc++ has std::thread and std::mutex).
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DKESTRUNE_WINDOWS_PREFIX=<prefix made by scripts/windows-deps>
#
# The prefix holds the libraries the game links, built for Windows by scripts/windows-deps; it is
# taken from the cache variable KESTRUNE_WINDOWS_PREFIX or else from the environment variable of
# that name. Everything links statically (libgcc, libstdc++ and winpthread included), so that a
# program needs no MinGW runtime beside it: only the two DLLs of the prefix, OpenAL32.dll and
# libepoxy-0.dll.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESTRUNE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTRUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRUNE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRUNE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KESTRUNE_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KESTRUNE_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT KESTRUNE_WINDOWS_PREFIX AND DEFINED ENV{KESTRUNE_WINDOWS_PREFIX})
  set(KESTRUNE_WINDOWS_PREFIX "$ENV{KESTRUNE_WINDOWS_PREFIX}")
endif()
set(KESTRUNE_WINDOWS_PREFIX "${KESTRUNE_WINDOWS_PREFIX}"
    CACHE PATH "Install prefix of the Windows builds of the game's libraries")
# try_compile projects read this file again: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTRUNE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${KESTRUNE_WINDOWS_PREFIX} /usr/${KESTRUNE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files only, never the machine's own, and hands out the
# libraries a static link needs as well (Libs.private, Requires.private).
if(KESTRUNE_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${KESTRUNE_WINDOWS_PREFIX}/lib/pkgconfig:${KESTRUNE_WINDOWS_PREFIX}/share/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/nonexistent")
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to supply to pkg-config")

# -static links libgcc, libstdc++ and winpthread into each program and DLL; libraries of the
# prefix are found as static archives (the import libraries of its two DLLs are there under the
# static names as well).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
