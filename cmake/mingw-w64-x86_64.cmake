# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads g++, which has
# std::thread). scripts/build-windows.sh passes this file and QUILLON_WINDOWS_DEPS, the folder
# where it installed brotli and libsodium built with the same compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_ASM_COMPILER ${triple}-gcc-posix)

# Libraries come from the mingw sysroot and the cross-built dependencies, never from /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${QUILLON_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLON_WINDOWS_DEPS)

# Self-contained: the C++ runtime, libgcc and winpthread are linked in, so only system DLLs are needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release executables without symbols: the static runtime's debug sections would triple the size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
