# What the Windows build stands on: zlib from Debian's libz-mingw-w64-dev,
# and libpng built for MinGW from Debian's own source package
# (packaging/windows/debian_libpng.sh, run by make windows) into the build
# folder's libpng/, or the folder CMAKE_PREFIX_PATH names. The programs are
# linked statically: they need no DLL of MinGW's. The folders of
# CMAKE_PREFIX_PATH lie outside the cross compiler's own root.
if(NOT CMAKE_PREFIX_PATH)
  set(CMAKE_PREFIX_PATH ${CMAKE_BINARY_DIR}/libpng)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB QUIET)
if(NOT ZLIB_FOUND)
  message(FATAL_ERROR "zlib for MinGW is missing: apt-get install libz-mingw-w64-dev")
endif()
set(PNG_USE_STATIC_LIBS ON)
find_package(PNG QUIET)
if(NOT PNG_FOUND)
  message(FATAL_ERROR "libpng for MinGW is missing: make windows builds it from Debian's source")
endif()
find_package(Threads REQUIRED)
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release,MinSizeRel>:-s>)
# Windows' wide calls, and no min and max macros over std::min and std::max.
# C99's printf (%zu) rather than the old run-time's.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
  __USE_MINGW_ANSI_STDIO=1
  # gmtime_r and localtime_r, over the run-time's gmtime_s and localtime_s.
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# GCC checks printf formats against the old run-time's here, which knows no
# %zu; the Linux build checks every format.
add_compile_options(-Wno-format)
# The programs' resources: their icon, version and manifest.
enable_language(RC)
