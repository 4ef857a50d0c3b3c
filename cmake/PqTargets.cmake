# Common settings of every target: warnings, the linker, sanitizers and precompiled headers.
# The sanitizers run at the build type's own optimisation (none in Debug): -O1 would double the
# compile time of the test files for little gain in their run time (measured: 25 s against 13 s
# for one test file).

function(pq_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # lld links the large test programs much faster than the default linker; their debug sections
  # are written compressed.
  target_link_options(${target} PRIVATE -fuse-ld=lld -Wl,--compress-debug-sections=zlib)
  if(PQ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(PQ_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    # Every sanitized program carries the sanitizer's defaults (see the file).
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
    endif()
  endif()
endfunction()

# pq_starts_web_engine(<target>)
# A program that starts Qt WebEngine (it links the browser control) carries the sanitizer
# settings for what happens inside Qt WebEngine's libraries (see the file).
function(pq_starts_web_engine target)
  if(PQ_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/WebEngineSanitizerOptions.cpp)
  endif()
endfunction()

# Precompiled headers: the standard library and the Qt headers every library uses.
set(PQ_PCH_HEADERS
  <algorithm> <atomic> <cstdint> <functional> <map> <memory> <mutex> <optional>
  <string> <thread> <vector>
  <QtCore/QByteArray> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList>)

# Library levels. Every library of the client declares its level; a library links only
# libraries of a lower level, so a lower library never reaches a higher one (an upward call
# goes through a posted window message or an interface the higher library registers). The
# levels follow the subsystems in the order of building:
#    0 platform, loglimit (side by side)
#    1 common        2 database     3 codec        4 protocol
#    5 skin, transfer (side by side: the peer transfer is headless, below every window)
#    6 app, skinbrowser (side by side: the browser control's page view is a skinned dialog)
#    7 mainwindow    8 contacts      9 contactviews
#   10 messageview  11 chat         12 events      14 history
#   15 voice, remote, capture, historywindow (side by side: none links another)
#   16 feed         17 teamtools    18 tips        19 settings
# Programs beside the client (the stand-in service, the build tools) declare with
# pq_limit_links the highest level they may link. Configuring stops at a link that breaks
# either rule.

# pq_add_library(<folder-name> LEVEL <n> [BY_PATH] [DEPS <libs>...])
# One static library per subsystem folder, named pq_<folder-name>: every .cpp of the folder
# and of its subfolders, each of which is an include directory too. With BY_PATH the folder
# keeps its files in role subfolders and its headers are included by their path below
# client/ ("contactviews/panes/UserListDlg.h"). A subfolder with its own CMakeLists.txt is a
# library of its own and is left out.
function(pq_add_library name)
  cmake_parse_arguments(ARG "BY_PATH" "LEVEL" "DEPS" ${ARGN})
  if(NOT ARG_LEVEL MATCHES "^[0-9]+$")
    message(FATAL_ERROR "pq_add_library(${name}): give the library's LEVEL (see cmake/PqTargets.cmake)")
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(ARG_BY_PATH)
    set(include_dirs ${PROJECT_SOURCE_DIR}/client)
  else()
    set(include_dirs ${dir})
  endif()
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true ${dir}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${entry} AND NOT EXISTS ${entry}/CMakeLists.txt)
      file(GLOB folder_sources CONFIGURE_DEPENDS ${entry}/*.cpp ${entry}/*.h)
      if(folder_sources)
        list(APPEND sources ${folder_sources})
        if(NOT ARG_BY_PATH)
          list(APPEND include_dirs ${entry})
        endif()
      endif()
    endif()
  endforeach()
  add_library(pq_${name} STATIC ${sources})
  target_include_directories(pq_${name} PUBLIC ${include_dirs})
  target_link_libraries(pq_${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(pq_${name} PRIVATE ${PQ_PCH_HEADERS})
  pq_target_settings(pq_${name})
  set_target_properties(pq_${name} PROPERTIES PQ_LEVEL ${ARG_LEVEL})
  math(EXPR highest "${ARG_LEVEL} - 1")
  _pq_defer_link_check(pq_${name} ${highest} "level ${ARG_LEVEL}")
endfunction()

# pq_limit_links(<target> HIGHEST <n>)
# A program or library beside the client links libraries of level <n> at most.
function(pq_limit_links target)
  cmake_parse_arguments(ARG "" "HIGHEST" "" ${ARGN})
  _pq_defer_link_check(${target} ${ARG_HIGHEST} "beside the client")
endfunction()

# The check runs once every target exists, at the end of the top-level CMakeLists.txt.
function(_pq_defer_link_check target highest what)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
                              CALL _pq_check_links [[${target}]] [[${highest}]] [[${what}]])")
endfunction()

function(_pq_check_links target highest what)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    return()
  endif()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(NOT TARGET "${link}")
      continue()
    endif()
    get_target_property(level ${link} PQ_LEVEL)
    if(level STREQUAL "level-NOTFOUND")
      if(link MATCHES "^pq_")
        message(FATAL_ERROR "${target} (${what}) links ${link}, which has no level; "
                            "it may link only libraries of level ${highest} or lower.")
      endif()
      continue()  # a library from outside the project (Qt, OpenSSL, ...)
    endif()
    if(level GREATER highest)
      message(FATAL_ERROR "${target} (${what}) links ${link} (level ${level}); it may link "
                          "only libraries of level ${highest} or lower. A lower library never "
                          "reaches a higher one: call upward through a posted window message "
                          "or an interface that the higher library registers.")
    endif()
  endforeach()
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
