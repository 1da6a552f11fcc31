# Headers nearly every file includes, compiled once per build instead of once per file:
# the Windows and standard headers for every target, GoogleTest's beside them for the tests.
# Only headers that read no macro a file sets itself belong here (windows.h comes first in
# every file anyway); a file that must include something before windows.h sets the source
# property SKIP_PRECOMPILE_HEADERS.
set(_hk_pch_headers
  <windows.h> <algorithm> <atomic> <cstdint> <cstdio> <cstring> <cwchar> <cwctype> <functional>
  <list> <map> <memory> <mutex> <set> <stdexcept> <string> <thread> <utility> <vector>)
# written only when its text changes: a new date at every configure would build its target
# again at every run
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/hk_precompiled.cpp CONTENT "// the precompiled headers' own target\n" @ONLY)

add_library(hk_precompiled STATIC ${CMAKE_BINARY_DIR}/hk_precompiled.cpp)
target_precompile_headers(hk_precompiled PRIVATE ${_hk_pch_headers})

# Gives every target below the source folder that compiles C++ one of the two: those that
# link GoogleTest the tests' one. Third-party sources (Boost's, GoogleTest's own) keep theirs.
function(hk_precompile_headers_everywhere)
  set(_folders ${CMAKE_SOURCE_DIR})
  set(_targets)
  while(_folders)
    list(POP_FRONT _folders _folder)
    get_property(_sub DIRECTORY ${_folder} PROPERTY SUBDIRECTORIES)
    get_property(_here DIRECTORY ${_folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND _folders ${_sub})
    list(APPEND _targets ${_here})
  endwhile()
  if(TARGET gtest)
    add_library(hk_precompiled_tests STATIC ${CMAKE_BINARY_DIR}/hk_precompiled.cpp)
    # GoogleTest's folders and settings, without waiting for its libraries to be built
    foreach(_from gtest gmock)
      target_include_directories(hk_precompiled_tests PRIVATE $<TARGET_PROPERTY:${_from},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(hk_precompiled_tests PRIVATE $<TARGET_PROPERTY:${_from},INTERFACE_COMPILE_DEFINITIONS>)
      # GoogleTest hands its users -DGTEST_HAS_PTHREAD=0 as an option: a header compiled
      # without it is refused by every test file
      target_compile_options(hk_precompiled_tests PRIVATE $<TARGET_PROPERTY:${_from},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
    target_precompile_headers(hk_precompiled_tests PRIVATE ${_hk_pch_headers} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_source_dir ${_t} SOURCE_DIR)
    if(_t MATCHES "^(hk_precompiled|hk_precompiled_tests|boost_.*)$" OR NOT _source_dir MATCHES "^${CMAKE_SOURCE_DIR}")
      continue()
    endif()
    get_target_property(_sources ${_t} SOURCES)
    if(NOT _sources MATCHES "\\.cpp(;|$)" OR _sources MATCHES "\\.c(;|$)")
      continue()
    endif()
    get_target_property(_own ${_t} PRECOMPILE_HEADERS)
    if(_own)
      continue()
    endif()
    get_target_property(_links ${_t} LINK_LIBRARIES)
    if(TARGET hk_precompiled_tests AND _links MATCHES "(^|;)(hk_gtest_main|hk_test_support|gtest|gmock)(;|$)")
      target_precompile_headers(${_t} REUSE_FROM hk_precompiled_tests)
    else()
      target_precompile_headers(${_t} REUSE_FROM hk_precompiled)
    endif()
  endforeach()
endfunction()
