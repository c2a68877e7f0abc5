# bc_harfbuzz: an imported target for HarfBuzz's library, found as any other
# (CMAKE_FIND_ROOT_PATH and CMAKE_PREFIX_PATH honoured). Included by the build
# and by the installed package's configuration.
if(NOT TARGET bc_harfbuzz)
  find_path(BC_HARFBUZZ_INCLUDE_DIR hb.h PATH_SUFFIXES harfbuzz)
  find_library(BC_HARFBUZZ_LIBRARY harfbuzz)
  if(NOT BC_HARFBUZZ_INCLUDE_DIR OR NOT BC_HARFBUZZ_LIBRARY)
    message(FATAL_ERROR "HarfBuzz not found (Debian: libharfbuzz-dev)")
  endif()
  add_library(bc_harfbuzz UNKNOWN IMPORTED)
  set_target_properties(bc_harfbuzz PROPERTIES IMPORTED_LOCATION ${BC_HARFBUZZ_LIBRARY}
                                               INTERFACE_INCLUDE_DIRECTORIES ${BC_HARFBUZZ_INCLUDE_DIR})
endif()
set(BC_HARFBUZZ bc_harfbuzz)
