# Debian's Boost headers for the cross compiler, through a folder that holds only the
# boost tree (the host's /usr/include must never reach the target's include path),
# and Boost.Serialization compiled for the target from Debian's boost1.74 sources.

set(BOOST_HOST_HEADERS /usr/include/boost)
if(NOT EXISTS ${BOOST_HOST_HEADERS}/version.hpp)
  message(FATAL_ERROR "Boost headers missing: run scripts/bootstrap")
endif()
if(DEFINED ENV{HIVEKEEPER_CACHE})
  set(_hk_cache $ENV{HIVEKEEPER_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_hk_cache $ENV{XDG_CACHE_HOME}/quillmark-hivekeeper)
else()
  set(_hk_cache $ENV{HOME}/.cache/quillmark-hivekeeper)
endif()

# outside the build folder: the tests see the build folder as a drive, and a link to the
# host's headers there would hand them a host folder
set(BOOST_TARGET_INCLUDE ${_hk_cache}/boost-include)
file(MAKE_DIRECTORY ${BOOST_TARGET_INCLUDE})
# two builds configured at once both make it: the one made by the other is as good
file(CREATE_LINK ${BOOST_HOST_HEADERS} ${BOOST_TARGET_INCLUDE}/boost RESULT _hk_link SYMBOLIC)
if(NOT _hk_link EQUAL 0)
  file(READ_SYMLINK ${BOOST_TARGET_INCLUDE}/boost _hk_link_to)
  if(NOT _hk_link_to STREQUAL BOOST_HOST_HEADERS)
    message(FATAL_ERROR "${BOOST_TARGET_INCLUDE}/boost could not be made a link to ${BOOST_HOST_HEADERS}: ${_hk_link}")
  endif()
endif()

add_library(boost_headers INTERFACE)
target_include_directories(boost_headers SYSTEM INTERFACE ${BOOST_TARGET_INCLUDE})
target_compile_definitions(boost_headers INTERFACE BOOST_ALL_NO_LIB)
set(BOOST_SERIALIZATION_SOURCE ${_hk_cache}/boost1.74-serialization/libs/serialization/src
    CACHE PATH "Boost.Serialization sources from Debian's boost1.74 source package")
if(NOT EXISTS ${BOOST_SERIALIZATION_SOURCE}/basic_archive.cpp)
  message(FATAL_ERROR "Boost.Serialization sources missing in ${BOOST_SERIALIZATION_SOURCE}: run scripts/bootstrap")
endif()

file(GLOB _ser_all ${BOOST_SERIALIZATION_SOURCE}/*.cpp)
set(_ser_narrow)
set(_ser_wide)
foreach(_f ${_ser_all})
  get_filename_component(_n ${_f} NAME_WE)
  # the wide archives form a library of their own, as in Boost's own build
  if(_n MATCHES "(_w(i|o)archive|_w(i|o)primitive|xml_wgrammar)$")
    list(APPEND _ser_wide ${_f})
  else()
    list(APPEND _ser_narrow ${_f})
  endif()
endforeach()

add_library(boost_serialization STATIC ${_ser_narrow})
target_link_libraries(boost_serialization PUBLIC boost_headers)
target_compile_options(boost_serialization PRIVATE -w)

add_library(boost_wserialization STATIC ${_ser_wide})
target_link_libraries(boost_wserialization PUBLIC boost_serialization)
target_compile_options(boost_wserialization PRIVATE -w)
