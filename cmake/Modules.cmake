# Every module is one target with an include root of its own: <build>/include/NAME holds a
# single link, NAME, to the module's folder. Others spell its headers <NAME/X.h>, and that
# resolves only in a target that links the module (directly, or through a PUBLIC link of what it
# links), so including a header of a module a target does not link fails to compile.
# scripts/check-layers.py checks what the compiler cannot: that every include points down the
# layers, and that no file reaches another module's folder by a relative path.
#
#   dw_include_root(TARGET NAME)   NAME's folder is the calling CMakeLists.txt's own
function(dw_include_root target name)
  set(_root ${PROJECT_BINARY_DIR}/include/${name})
  set(_link ${_root}/${name})
  file(MAKE_DIRECTORY ${_root})
  set(_current "")
  if(IS_SYMLINK ${_link})
    file(READ_SYMLINK ${_link} _current)
  endif()
  if(NOT _current STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    file(REMOVE ${_link})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_link} SYMBOLIC)
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${_root})
  else()
    target_include_directories(${target} PUBLIC ${_root})
  endif()
endfunction()
