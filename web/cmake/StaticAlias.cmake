# The browser build's SDL2 libraries are the static ones built from Debian's
# sources into BC_WEB_PREFIX (scripts/web), whose own configuration files
# name only NAME::NAME-static. bc_web_static_alias(NAME LINKS...) reads those
# targets and gives the usual name NAME::NAME, linking LINKS.
macro(bc_web_static_alias name)
  if(NOT TARGET ${name}::${name})
    include(CMakeFindDependencyMacro)
    find_dependency(SDL2 CONFIG)
    include(${BC_WEB_PREFIX}/lib/cmake/${name}/${name}-static-targets.cmake)
    add_library(${name}::${name} INTERFACE IMPORTED)
    set_target_properties(${name}::${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
  set(${name}_FOUND ON)
endmacro()
