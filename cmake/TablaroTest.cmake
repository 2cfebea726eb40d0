# tablaro_add_test(NAME LABELS ... SOURCES ... LIBS ...)
# One QtTest executable per unit, run offscreen. Tests that need the database
# reach the local server through testsupport (TABLARO_TEST_* variables).
# LABELS: pure (needs no server), db (needs the local server), gui (drives widgets),
# so `ctest -L pure` answers in seconds with no server at all.
function(tablaro_add_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT T_LABELS)
    message(FATAL_ERROR "tablaro_add_test(${name}): give LABELS (pure, db and/or gui)")
  endif()
  if("pure" IN_LIST T_LABELS AND "db" IN_LIST T_LABELS)
    message(FATAL_ERROR "tablaro_add_test(${name}): a test is pure or needs the server, not both")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    # A test function that hangs (a dialog nobody closes) fails after five minutes. Qt 6.4's
    # watchdog can miss the end of a function when the machine is busy and go on counting
    # into the next ones, so the limit leaves room for a whole test file under load.
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QTEST_FUNCTION_TIMEOUT=300000"
    TIMEOUT 600)
endfunction()
