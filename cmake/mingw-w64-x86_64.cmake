# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model: the toolkit uses <thread> and thread_local), as
# scripts/windows does:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<prefix of the Windows libraries> ...
# Programs are linked statically (no DLL beside them); under Linux they run
# through Wine, which ctest uses as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BC_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BC_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BC_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BC_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${BC_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${BC_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# Libraries and headers from the mingw sysroot and the prefixes given in
# CMAKE_PREFIX_PATH only; programs (pkg-config, code generators) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${BC_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries first: libz.a rather than the import library libz.dll.a.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .lib)

# The C and C++ runtimes and winpthread inside each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and cross-built helpers run under Wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(BC_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(BC_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BC_WINE})
  endif()
endif()
