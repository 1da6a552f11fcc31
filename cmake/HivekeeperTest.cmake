# One test executable = one CTest entry, run through Wine. The "wine" fixture keeps the
# sandboxes' wineservers and private Xvfb displays alive for the whole run.
#
#   hk_add_test(NAME name SOURCES a.cpp ... [LIBS lib ...] [HEAP_CHECKED] [HOME_SANDBOX]
#               [TIMEOUT seconds] [BEFORE script])
# The entry passes only when its program ran to its end: ended with 0 (77 for an allowed
# skip) and printed its closing line (scripts/ran-to-end, tests/support/TestMain.cpp).
# It runs through "wine-sandbox test", in a sandbox no earlier failed test left dirty.
# Each test asks CTest for one side sandbox (scripts/wine-sandbox): a prefix, registry,
# wineserver and display of its own while it runs, so tests in different sandboxes never meet
# there. Run without a resource spec, every test runs in the build's own sandbox.
# What the sandboxes share is the build folder (T: in each): the tests of one test folder
# never run at once, as they write beside their executables ("program.log" among others).
# HEAP_CHECKED: Wine checks the heaps at every call and the test fails on any fault it finds,
# where an unchecked run would corrupt the heap and crash only now and then, or never.
# HOME_SANDBOX: the test meets what a fixture script plants in the build's own prefix, so it
# runs there, never beside another such test (lock "home_sandbox").
# BEFORE: a host script the runner calls with the build folder just before the test program,
# for what each run of the entry, a repeated one too, must meet anew.
# HK_FOLDER_LOCKS, set in a test folder, names resources every test of that folder locks.
#
#   hk_add_host_test(NAME name COMMAND program args...)
# A check that runs on the build machine (a script, not through Wine), judged by
# scripts/ran-to-end as well: the program prints "hk-test-end $HK_TEST_END: ..." last.

# the command of a test program's entry: the program run through "wine-sandbox test"
function(hk_test_command out target)
  set(${out} ${CMAKE_SOURCE_DIR}/scripts/wine-sandbox test ${CMAKE_BINARY_DIR} $<TARGET_FILE:${target}>
      --gtest_color=no PARENT_SCOPE)
endfunction()

function(hk_add_test)
  cmake_parse_arguments(T "HEAP_CHECKED;HOME_SANDBOX" "NAME;TIMEOUT;BEFORE" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} hk_gtest_main)
  hk_test_command(_command ${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${_command})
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
  if(T_BEFORE)
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT HK_TEST_BEFORE=${T_BEFORE})
  endif()
  file(RELATIVE_PATH _folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  set(_locks ${HK_FOLDER_LOCKS} "beside:${_folder}")
  if(T_HOME_SANDBOX)
    list(APPEND _locks home_sandbox)
  else()
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_GROUPS sandbox:1)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${_locks}")
endfunction()

function(hk_add_host_test)
  cmake_parse_arguments(T "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${CMAKE_SOURCE_DIR}/scripts/ran-to-end ${T_COMMAND})
endfunction()
