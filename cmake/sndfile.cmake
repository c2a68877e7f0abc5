# PkgConfig::BC_SNDFILE and PkgConfig::BC_SOXR: libsndfile (with the codec
# libraries it reads through) and libsoxr. Included by the build and by the
# installed package's configuration. The browser's and Windows' are static
# libraries in their prefix (scripts/web, scripts/windows), found as any
# other library (CMAKE_FIND_ROOT_PATH and CMAKE_PREFIX_PATH honoured), the
# codecs named here because a static link needs them all; elsewhere
# pkg-config finds the system's.
if(EMSCRIPTEN OR MINGW)
  if(NOT TARGET PkgConfig::BC_SNDFILE)
    set(_bc_sndfile_libraries)
    foreach(_bc_lib sndfile FLAC vorbisenc vorbis opus ogg mpg123 mp3lame soxr)
      find_library(BC_${_bc_lib}_LIBRARY ${_bc_lib})
      if(NOT BC_${_bc_lib}_LIBRARY)
        message(FATAL_ERROR "lib${_bc_lib}.a not found (scripts/web or scripts/windows builds it)")
      endif()
      list(APPEND _bc_sndfile_libraries ${BC_${_bc_lib}_LIBRARY})
    endforeach()
    # mpg123 on Windows resolves its paths with the shell's path calls.
    if(MINGW)
      list(APPEND _bc_sndfile_libraries shlwapi)
    endif()
    find_path(BC_SNDFILE_INCLUDE_DIR sndfile.h)
    list(REMOVE_ITEM _bc_sndfile_libraries ${BC_soxr_LIBRARY})
    add_library(PkgConfig::BC_SNDFILE INTERFACE IMPORTED)
    set_target_properties(PkgConfig::BC_SNDFILE PROPERTIES INTERFACE_LINK_LIBRARIES "${_bc_sndfile_libraries}"
                                                           INTERFACE_INCLUDE_DIRECTORIES ${BC_SNDFILE_INCLUDE_DIR})
    add_library(PkgConfig::BC_SOXR INTERFACE IMPORTED)
    set_target_properties(PkgConfig::BC_SOXR PROPERTIES INTERFACE_LINK_LIBRARIES ${BC_soxr_LIBRARY}
                                                        INTERFACE_INCLUDE_DIRECTORIES ${BC_SNDFILE_INCLUDE_DIR})
    unset(_bc_sndfile_libraries)
    unset(_bc_lib)
  endif()
else()
  find_package(PkgConfig REQUIRED)
  if(NOT TARGET PkgConfig::BC_SNDFILE)
    pkg_check_modules(BC_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
  endif()
  if(NOT TARGET PkgConfig::BC_SOXR)
    pkg_check_modules(BC_SOXR REQUIRED IMPORTED_TARGET soxr)
  endif()
endif()
