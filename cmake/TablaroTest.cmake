# tablaro_add_test(NAME SOURCES ... LIBS ...)
# One QtTest executable per unit, run offscreen. Tests that need the database
# reach the local server through testsupport (TABLARO_TEST_* variables).
function(tablaro_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    # A test function that hangs (a dialog nobody closes) fails after two minutes.
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QTEST_FUNCTION_TIMEOUT=120000"
    TIMEOUT 600)
endfunction()
