# hk_delay_import(<target> <library>...): <target> links the named system libraries through
# delay-import libraries made from the system's own, so that each library loads at the first
# call of one of its functions instead of at the process's start. The target's sources must
# hold app/program/Delayed_Library.cpp, whose hooks load them from System32 alone and end the
# program cleanly when one is missing. The libraries made here take the system ones' names in
# a folder the target's link searches first: every -l<library> of its dependencies finds them,
# and no other target sees them.
set(HK_DELAY_IMPORT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/Delay_Import_Library.cmake)

function(hk_delay_import target)
  set(_folder ${CMAKE_BINARY_DIR}/delay_import)
  set(_made "")
  foreach(_name ${ARGN})
    set(_archive ${_folder}/lib${_name}.a)
    if(NOT TARGET delay_import_${_name})
      find_library(HK_SYSTEM_LIBRARY_${_name} NAMES lib${_name}.a REQUIRED)
      add_custom_command(OUTPUT ${_archive}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
                         COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
                                 -DSYSTEM_LIBRARY=${HK_SYSTEM_LIBRARY_${_name}} -DOUTPUT=${_archive}
                                 -P ${HK_DELAY_IMPORT_SCRIPT}
                         DEPENDS ${HK_SYSTEM_LIBRARY_${_name}} ${HK_DELAY_IMPORT_SCRIPT}
                         COMMENT "Delay-import library of ${_name}")
      add_custom_target(delay_import_${_name} DEPENDS ${_archive})
    endif()
    add_dependencies(${target} delay_import_${_name})
    list(APPEND _made ${_archive})
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE ${_folder})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_made})
endfunction()
