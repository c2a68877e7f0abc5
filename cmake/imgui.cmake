# bc_imgui_library: an imported target for Dear ImGui's library and headers,
# found as any other (CMAKE_FIND_ROOT_PATH and CMAKE_PREFIX_PATH honoured):
# Debian's libimgui-dev on the desktop, the one scripts/web and
# scripts/windows build from Debian's source elsewhere. Debian's library takes
# its stb parts (stb_truetype, stb_rect_pack) from libstb. Included by the
# build and by the installed package's configuration; BC_IMGUI_FOUND says
# whether it was there.
if(NOT TARGET bc_imgui_library)
  find_path(BC_IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui)
  find_library(BC_IMGUI_LIBRARY imgui)
  if(BC_IMGUI_INCLUDE_DIR AND BC_IMGUI_LIBRARY)
    add_library(bc_imgui_library UNKNOWN IMPORTED)
    set_target_properties(bc_imgui_library PROPERTIES IMPORTED_LOCATION ${BC_IMGUI_LIBRARY}
                                                      INTERFACE_INCLUDE_DIRECTORIES ${BC_IMGUI_INCLUDE_DIR})
    find_library(BC_STB_LIBRARY stb)
    if(BC_STB_LIBRARY)
      set_property(TARGET bc_imgui_library APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${BC_STB_LIBRARY})
    endif()
  endif()
endif()
if(TARGET bc_imgui_library)
  set(BC_IMGUI_FOUND ON)
else()
  set(BC_IMGUI_FOUND OFF)
endif()
