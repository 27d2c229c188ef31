# TinyXML from Debian's source package, unpacked by scripts/install-deps.sh into
# build/deps/tinyxml with its upstream tarball beside it, built here as a static
# library with STL strings. Our fixes (cmake/tinyxml-fixes/*.patch) are applied to
# a copy in the build folder; the sources must be the upstream release pinned in
# cmake/tinyxml.pin, in whatever Debian revision the archive offers.
#
# As a script it only checks the sources and writes the patched copy:
#   cmake -DTINYXML_SOURCE_DIR=<unpacked> -DTINYXML_PATCHED_DIR=<copy> -P cmake/TinyXml.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT TINYXML_SOURCE_DIR OR NOT TINYXML_PATCHED_DIR)
    message(FATAL_ERROR "usage: cmake -DTINYXML_SOURCE_DIR=<unpacked> -DTINYXML_PATCHED_DIR=<copy> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
else()
  set(TINYXML_SOURCE_DIR "${ORVANE_DEPS_DIR}/tinyxml" CACHE PATH "TinyXML sources")
  set(TINYXML_PATCHED_DIR "${CMAKE_BINARY_DIR}/tinyxml")
endif()
set(tinyxml_files tinystr.cpp tinystr.h tinyxml.cpp tinyxml.h tinyxmlerror.cpp tinyxmlparser.cpp)
set(tinyxml_pin_file "${CMAKE_CURRENT_LIST_DIR}/tinyxml.pin")
file(GLOB tinyxml_fixes "${CMAKE_CURRENT_LIST_DIR}/tinyxml-fixes/*.patch")
list(SORT tinyxml_fixes)

foreach(f IN LISTS tinyxml_files)
  if(NOT EXISTS "${TINYXML_SOURCE_DIR}/${f}")
    message(FATAL_ERROR "TinyXML sources not found in ${TINYXML_SOURCE_DIR} (no ${f}); run scripts/install-deps.sh")
  endif()
endforeach()

# ---- The pin: the upstream release and its tarball, not Debian's revision
file(STRINGS "${tinyxml_pin_file}" tinyxml_pin REGEX "^(upstream|sha256)=")
foreach(tinyxml_line IN LISTS tinyxml_pin)
  string(REGEX MATCH "^([a-z0-9]+)=(.*)$" _ "${tinyxml_line}")
  set(tinyxml_pinned_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

set(tinyxml_revision "unknown (no debian/changelog)")
set(tinyxml_upstream "unknown")
if(EXISTS "${TINYXML_SOURCE_DIR}/debian/changelog")
  file(STRINGS "${TINYXML_SOURCE_DIR}/debian/changelog" tinyxml_first_line LIMIT_COUNT 1)
  if(tinyxml_first_line MATCHES "^[^(]*\\(([^)]*)\\)")
    set(tinyxml_revision "${CMAKE_MATCH_1}")
    # Debian's [epoch:]upstream-revision
    string(REGEX REPLACE "^([0-9]+:)?(.*)-[^-]*$" "\\2" tinyxml_upstream "${tinyxml_revision}")
  endif()
endif()
if(NOT tinyxml_upstream STREQUAL tinyxml_pinned_upstream)
  message(FATAL_ERROR "TinyXML in ${TINYXML_SOURCE_DIR} is tinyxml ${tinyxml_revision}, "
    "upstream release ${tinyxml_upstream}; our fixes are for release ${tinyxml_pinned_upstream}. "
    "Check the fixes in ${CMAKE_CURRENT_LIST_DIR}/tinyxml-fixes against the new release, "
    "then update ${tinyxml_pin_file}.")
endif()

get_filename_component(tinyxml_unpacked_in "${TINYXML_SOURCE_DIR}" DIRECTORY)
set(tinyxml_tarball "${tinyxml_unpacked_in}/tinyxml_${tinyxml_pinned_upstream}.orig.tar.gz")
if(NOT EXISTS "${tinyxml_tarball}")
  message(FATAL_ERROR "TinyXML's upstream tarball ${tinyxml_tarball} is missing; run scripts/install-deps.sh")
endif()
file(SHA256 "${tinyxml_tarball}" tinyxml_tarball_sha256)
if(NOT tinyxml_tarball_sha256 STREQUAL tinyxml_pinned_sha256)
  message(FATAL_ERROR "TinyXML's upstream tarball is not the pinned one:\n"
    "  expected: ${tinyxml_pinned_sha256}\n"
    "  found:    ${tinyxml_tarball_sha256}  ${tinyxml_tarball}\n"
    "(tinyxml ${tinyxml_revision}; see ${tinyxml_pin_file})")
endif()

# ---- Our fixes, each applied exactly once to a copy of the sources
# A fix applies exactly once: git can apply it forward, and cannot apply it in
# reverse (which would mean the sources hold it already). Git must not see the
# project's repository around the copy, or it would take the patch's paths as the
# repository's and silently skip them.
find_program(TINYXML_GIT git)
if(NOT TINYXML_GIT)
  message(FATAL_ERROR "git is needed to apply the TinyXML fixes; run scripts/install-deps.sh")
endif()
set(tinyxml_stage "${TINYXML_PATCHED_DIR}-work")
file(REMOVE_RECURSE "${tinyxml_stage}")
foreach(f IN LISTS tinyxml_files)
  file(COPY "${TINYXML_SOURCE_DIR}/${f}" DESTINATION "${tinyxml_stage}")
endforeach()
get_filename_component(tinyxml_stage_parent "${tinyxml_stage}" DIRECTORY)
set(tinyxml_git ${CMAKE_COMMAND} -E env --unset=GIT_DIR --unset=GIT_WORK_TREE
    GIT_CEILING_DIRECTORIES=${tinyxml_stage_parent} ${TINYXML_GIT} apply)
foreach(tinyxml_fix IN LISTS tinyxml_fixes)
  get_filename_component(tinyxml_fix_name "${tinyxml_fix}" NAME_WE)
  execute_process(COMMAND ${tinyxml_git} --check --reverse "${tinyxml_fix}" WORKING_DIRECTORY "${tinyxml_stage}"
                  RESULT_VARIABLE tinyxml_reverse OUTPUT_QUIET ERROR_QUIET)
  if(tinyxml_reverse EQUAL 0)
    message(FATAL_ERROR "TinyXML fix '${tinyxml_fix_name}' is already in tinyxml ${tinyxml_revision}: "
      "the lines it would change read as after the fix. Check that revision's change, "
      "then drop or update ${tinyxml_fix}.")
  endif()
  # git apply makes the whole patch or nothing: no forward check is needed first.
  execute_process(COMMAND ${tinyxml_git} "${tinyxml_fix}" WORKING_DIRECTORY "${tinyxml_stage}"
                  RESULT_VARIABLE tinyxml_applied OUTPUT_QUIET ERROR_VARIABLE tinyxml_why)
  if(NOT tinyxml_applied EQUAL 0)
    message(FATAL_ERROR "TinyXML fix '${tinyxml_fix_name}' does not apply to tinyxml ${tinyxml_revision}: "
      "that revision changed the lines it touches. Check the fix against it, then update ${tinyxml_fix}.\n"
      "git apply says:\n${tinyxml_why}")
  endif()
endforeach()
# Written only when changed, so a new configure rebuilds nothing.
foreach(f IN LISTS tinyxml_files)
  configure_file("${tinyxml_stage}/${f}" "${TINYXML_PATCHED_DIR}/${f}" COPYONLY)
endforeach()

if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${tinyxml_pin_file}" "${tinyxml_tarball}" ${tinyxml_fixes})
if(EXISTS "${TINYXML_SOURCE_DIR}/debian/changelog")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TINYXML_SOURCE_DIR}/debian/changelog")
endif()
foreach(f IN LISTS tinyxml_files)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TINYXML_SOURCE_DIR}/${f}")
endforeach()

add_library(tinyxml STATIC
  ${TINYXML_PATCHED_DIR}/tinyxml.cpp
  ${TINYXML_PATCHED_DIR}/tinystr.cpp
  ${TINYXML_PATCHED_DIR}/tinyxmlerror.cpp
  ${TINYXML_PATCHED_DIR}/tinyxmlparser.cpp)
# The bounds of the element-bounds fix: an element may lie in at most 999 others
# (the 1000th level) and carry at most 1024 attributes.
target_compile_definitions(tinyxml PUBLIC TIXML_USE_STL ORVANE_TIXML_MAX_DEPTH=1000
                           ORVANE_TIXML_MAX_ATTRIBUTES=1024)
target_include_directories(tinyxml SYSTEM PUBLIC ${TINYXML_PATCHED_DIR})
# Third-party code: its warnings are not ours to fix.
target_compile_options(tinyxml PRIVATE -w)
