# TinyXML 2.6.2 from Debian's source package, unpacked by scripts/install-deps.sh,
# built here as a static library with STL strings.
set(TINYXML_SOURCE_DIR "${ORVANE_DEPS_DIR}/tinyxml" CACHE PATH "TinyXML sources")
if(NOT EXISTS "${TINYXML_SOURCE_DIR}/tinyxml.h")
  message(FATAL_ERROR "TinyXML sources not found in ${TINYXML_SOURCE_DIR}; run scripts/install-deps.sh")
endif()
add_library(tinyxml STATIC
  ${TINYXML_SOURCE_DIR}/tinyxml.cpp
  ${TINYXML_SOURCE_DIR}/tinystr.cpp
  ${TINYXML_SOURCE_DIR}/tinyxmlerror.cpp
  ${TINYXML_SOURCE_DIR}/tinyxmlparser.cpp)
target_compile_definitions(tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(tinyxml SYSTEM PUBLIC ${TINYXML_SOURCE_DIR})
# Third-party code: its warnings are not ours to fix.
target_compile_options(tinyxml PRIVATE -w)
