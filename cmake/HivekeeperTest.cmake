# One test executable = one CTest entry, run through Wine inside the build folder's
# sandbox prefix. The "wine" fixture keeps one wineserver and a private Xvfb alive
# for the whole run.
#
#   hk_add_test(NAME name SOURCES a.cpp ... [LIBS lib ...] [REGISTRY] [HEAP_CHECKED] [TIMEOUT seconds])
# REGISTRY: the test writes the registry, so it never runs beside another such test.
# HEAP_CHECKED: Wine checks the heaps at every call and the test fails on any fault it finds,
# where an unchecked run would corrupt the heap and crash only now and then, or never.
# HK_FOLDER_LOCKS, set in a test folder, names resources every test of that folder locks.
# HK_FOLDER_REGISTRY, set ON in a test folder, makes every test below it a REGISTRY test.

function(hk_add_test)
  cmake_parse_arguments(T "REGISTRY;HEAP_CHECKED" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} hk_gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  # a test program whose only skips are allowed ones (tests/support/Allowed_Skips.h) and that
  # failed none ends with 77 (tests/support/TestMain.cpp), so the skip shows in the summary; any
  # other skip fails it. A skip pattern on the output would hide a failure beside it
  set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77)
  if(T_HEAP_CHECKED)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT WINE_SANDBOX_DEBUG=warn+heap
                                              FAIL_REGULAR_EXPRESSION "(warn|err):heap:")
  endif()
  set(_locks ${HK_FOLDER_LOCKS})
  if(T_REGISTRY OR HK_FOLDER_REGISTRY)
    list(APPEND _locks registry)
  endif()
  if(_locks)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${_locks}")
  endif()
endfunction()
