# TinyXML 2.6.2 from Debian's source package, unpacked by scripts/install-deps.sh,
# built here as a static library with STL strings.
set(TINYXML_SOURCE_DIR "${ORVANE_DEPS_DIR}/tinyxml" CACHE PATH "TinyXML sources")
if(NOT EXISTS "${TINYXML_SOURCE_DIR}/tinyxml.h")
  message(FATAL_ERROR "TinyXML sources not found in ${TINYXML_SOURCE_DIR}; run scripts/install-deps.sh")
endif()

# Our fix on top of Debian's sources, applied to a copy in the build folder: a
# text ending in the lead byte of a UTF-8 character made GetChar step over the
# terminating NUL, and the parser read on past the end of its buffer.
set(TINYXML_PATCHED_DIR "${CMAKE_BINARY_DIR}/tinyxml")
foreach(f tinyxml.cpp tinystr.cpp tinystr.h tinyxmlerror.cpp tinyxmlparser.cpp)
  configure_file(${TINYXML_SOURCE_DIR}/${f} ${TINYXML_PATCHED_DIR}/${f} COPYONLY)
endforeach()
file(READ ${TINYXML_SOURCE_DIR}/tinyxml.h tinyxml_header)
function(tinyxml_replace old new)
  string(FIND "${tinyxml_header}" "${old}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "TinyXML in ${TINYXML_SOURCE_DIR} is not the expected version: '${old}' not found")
  endif()
  string(REPLACE "${old}" "${new}" replaced "${tinyxml_header}")
  set(tinyxml_header "${replaced}" PARENT_SCOPE)
endfunction()
tinyxml_replace("for( int i=0; p[i] && i<*length; ++i ) {"
                "int i = 0;\n\t\t\tfor( ; i<*length && p[i]; ++i ) {")
tinyxml_replace("return p + (*length);"
                "*length = i;\t// a character cut short by the end of the text ends there\n\t\t\treturn p + i;")
file(WRITE ${TINYXML_PATCHED_DIR}/tinyxml.h.new "${tinyxml_header}")
configure_file(${TINYXML_PATCHED_DIR}/tinyxml.h.new ${TINYXML_PATCHED_DIR}/tinyxml.h COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TINYXML_SOURCE_DIR}/tinyxml.h)

add_library(tinyxml STATIC
  ${TINYXML_PATCHED_DIR}/tinyxml.cpp
  ${TINYXML_PATCHED_DIR}/tinystr.cpp
  ${TINYXML_PATCHED_DIR}/tinyxmlerror.cpp
  ${TINYXML_PATCHED_DIR}/tinyxmlparser.cpp)
target_compile_definitions(tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(tinyxml SYSTEM PUBLIC ${TINYXML_PATCHED_DIR})
# Third-party code: its warnings are not ours to fix.
target_compile_options(tinyxml PRIVATE -w)
