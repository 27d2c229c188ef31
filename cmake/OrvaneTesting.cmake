# Test programs are Windows executables: CTest runs them under Wine through a
# wrapper that gives every run this build folder's private prefix and home.
set(ORVANE_WINE_ROOT "${CMAKE_BINARY_DIR}/wine")
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

# GoogleTest from the sources Debian installs, built by the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main)
  target_compile_options(${t} PRIVATE -w)
endforeach()

# One fixture makes the Wine prefix (once per build folder), an Xvfb display and the
# prefix's Wine session for the run (scripts/wine-fixture.sh); the other ends them.
add_executable(wine_session WIN32 ${CMAKE_SOURCE_DIR}/tests/support/wine_session.cpp)
add_test(NAME wine_setup
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-fixture.sh setup ${ORVANE_WINE_ROOT} $<TARGET_FILE:wine_session>)
add_test(NAME wine_cleanup COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-fixture.sh cleanup ${ORVANE_WINE_ROOT})
# Time limits: twice the longest a test took in three full runs (ctest -j8) while every
# core of the machine ran other work (load average 12-17), rounded up to the next 30 s.
# The figures beside them: alone, and the longest of those runs. The set-up's is for
# making the prefix, which a fresh build folder does (about 40 s either way).
set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 90)
set_tests_properties(wine_cleanup PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 30)  # 1 s, 1.4 s

# orvane_add_gtest(name SOURCES ... [LIBS ...] TIMEOUT seconds): the time limit as above.
function(orvane_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    message(FATAL_ERROR "${name}: no TIMEOUT (twice its time in a loaded full run)")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} FIXTURES_REQUIRED wine)
endfunction()

# Our TinyXML fixes against the revisions Debian may ship next (a native script).
add_test(NAME tinyxml_fixes
  COMMAND ${CMAKE_SOURCE_DIR}/tests/deps/tinyxml_fixes_test.sh ${CMAKE_COMMAND}
          ${TINYXML_SOURCE_DIR} ${TINYXML_PATCHED_DIR} ${CMAKE_BINARY_DIR}/tinyxml-fixes-test)
set_tests_properties(tinyxml_fixes PROPERTIES TIMEOUT 60)  # 3 s, 20 s
