# Common settings of every target: warnings, sanitizers and precompiled headers.

function(pq_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PQ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(PQ_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined $<$<CONFIG:Debug>:-O1>)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Precompiled headers: the standard library and the Qt headers every library uses.
set(PQ_PCH_HEADERS
  <algorithm> <atomic> <cstdint> <functional> <map> <memory> <mutex> <optional>
  <string> <thread> <vector>
  <QtCore/QByteArray> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList>)

# pq_add_library(<folder-name> [DEPS <libs>...])
# One static library per subsystem folder: every .cpp of the folder, named pq_<folder-name>.
function(pq_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
  add_library(pq_${name} STATIC ${sources} ${headers})
  target_include_directories(pq_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(pq_${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(pq_${name} PRIVATE ${PQ_PCH_HEADERS})
  pq_target_settings(pq_${name})
endfunction()

# pq_add_test(<area> [DEPS <libs>...])
# One test executable per area: every .cpp of tests/<area>, run through ctest.
function(pq_add_test area)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target ${area}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} pq_testmain GTest::gtest GTest::gmock)
  target_precompile_headers(${target} PRIVATE ${PQ_PCH_HEADERS} <gtest/gtest.h>)
  pq_target_settings(${target})
  # One ctest per GoogleTest suite, found when ctest runs (see cmake/PqTestSuites.cmake); the
  # test main sets the environment the tests run in (see tests/TestMain.cpp).
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(PQ_TEST_AREA [==[${area}]==])
set(PQ_TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(PQ_TEST_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(PQ_TEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt]==])
include([==[${PQ_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

set(PQ_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/PqTestSuites.cmake)
