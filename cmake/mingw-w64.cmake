# Cross-building for 64-bit Windows with Debian's MinGW-w64, in its POSIX-threads
# flavour: the win32 flavour has no std::thread, which the movie uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ROVOS_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ROVOS_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROVOS_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ROVOS_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ROVOS_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
