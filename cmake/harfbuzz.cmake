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

# Static FreeType and HarfBuzz (the Windows and browser prefixes) name none of
# what they need: HarfBuzz's FreeType calls, then FreeType's libpng and zlib,
# follow them on the link line.
if(BC_HARFBUZZ_LIBRARY MATCHES "\\.a$" AND TARGET Freetype::Freetype)
  set_property(TARGET bc_harfbuzz APPEND PROPERTY INTERFACE_LINK_LIBRARIES Freetype::Freetype)
endif()
get_target_property(_bc_freetype_location Freetype::Freetype IMPORTED_LOCATION_RELEASE)
if(NOT _bc_freetype_location)
  get_target_property(_bc_freetype_location Freetype::Freetype IMPORTED_LOCATION)
endif()
if(_bc_freetype_location MATCHES "\\.a$" AND TARGET PNG::PNG)
  set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES PNG::PNG)
endif()
unset(_bc_freetype_location)
