# Run by ctest when it reads the test list (a TEST_INCLUDE_FILES entry, see pq_add_test):
# registers one test per GoogleTest suite of one executable, named <area>.<Suite> and run as
# <executable> --gtest_filter=<Suite>.*, so that a suite's tests share one process.
# In: PQ_TEST_AREA, PQ_TEST_EXECUTABLE, PQ_TEST_WORKING_DIRECTORY, PQ_TEST_LIST (a cache of the
# suites, listed again when the executable is newer).

if(NOT EXISTS "${PQ_TEST_EXECUTABLE}")
  add_test("${PQ_TEST_AREA}.NOT_BUILT" "${PQ_TEST_EXECUTABLE}")
  return()
endif()

if(NOT EXISTS "${PQ_TEST_LIST}" OR "${PQ_TEST_EXECUTABLE}" IS_NEWER_THAN "${PQ_TEST_LIST}")
  execute_process(COMMAND "${PQ_TEST_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${PQ_TEST_WORKING_DIRECTORY}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                  TIMEOUT 120)
  if(NOT result EQUAL 0)
    # Listing failed: one test runs the whole executable, so that its failure shows.
    message(WARNING "${PQ_TEST_EXECUTABLE} --gtest_list_tests failed (${result}): ${errors}")
    add_test("${PQ_TEST_AREA}.LIST_FAILED" "${PQ_TEST_EXECUTABLE}")
    set_tests_properties("${PQ_TEST_AREA}.LIST_FAILED" PROPERTIES
                         WORKING_DIRECTORY "${PQ_TEST_WORKING_DIRECTORY}")
    return()
  endif()
  # Suite lines start in the first column and end with a dot; test lines are indented.
  set(suites "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${PQ_TEST_LIST}" "${suites}")
endif()

file(READ "${PQ_TEST_LIST}" suites)
foreach(suite IN LISTS suites)
  set(name "${PQ_TEST_AREA}.${suite}")
  add_test("${name}" "${PQ_TEST_EXECUTABLE}" "--gtest_filter=${suite}.*")
  # A suite that hangs fails on its own instead of holding up the whole run.
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${PQ_TEST_WORKING_DIRECTORY}"
                                            TIMEOUT 300)
endforeach()
