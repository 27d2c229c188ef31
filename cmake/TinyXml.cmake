# TinyXML 2.6.2 from Debian's source package, unpacked by scripts/install-deps.sh,
# built here as a static library with STL strings. Our fixes are applied to a
# copy in the build folder, and only to the sources pinned in cmake/tinyxml.pin.
set(TINYXML_SOURCE_DIR "${ORVANE_DEPS_DIR}/tinyxml" CACHE PATH "TinyXML sources")
if(NOT EXISTS "${TINYXML_SOURCE_DIR}/tinyxml.h")
  message(FATAL_ERROR "TinyXML sources not found in ${TINYXML_SOURCE_DIR}; run scripts/install-deps.sh")
endif()
set(tinyxml_files tinystr.cpp tinystr.h tinyxml.cpp tinyxml.h tinyxmlerror.cpp tinyxmlparser.cpp)

# The pin: the package version and the checksum of the files built.
set(tinyxml_pin_file "${CMAKE_CURRENT_LIST_DIR}/tinyxml.pin")
file(STRINGS "${tinyxml_pin_file}" tinyxml_pin REGEX "^(version|sha256)=")
foreach(line IN LISTS tinyxml_pin)
  string(REGEX REPLACE "^([a-z0-9]+)=(.*)$" "\\1" key "${line}")
  string(REGEX REPLACE "^([a-z0-9]+)=(.*)$" "\\2" tinyxml_pinned_${key} "${line}")
endforeach()
set(tinyxml_found_version "unknown (no debian/changelog)")
if(EXISTS "${TINYXML_SOURCE_DIR}/debian/changelog")
  file(STRINGS "${TINYXML_SOURCE_DIR}/debian/changelog" first_line LIMIT_COUNT 1)
  string(REGEX REPLACE "^[^(]*\\(([^)]*)\\).*$" "\\1" tinyxml_found_version "${first_line}")
endif()
set(listing "")
foreach(f IN LISTS tinyxml_files)
  if(NOT EXISTS "${TINYXML_SOURCE_DIR}/${f}")
    message(FATAL_ERROR "TinyXML sources in ${TINYXML_SOURCE_DIR} lack ${f}; run scripts/install-deps.sh")
  endif()
  file(SHA256 "${TINYXML_SOURCE_DIR}/${f}" sum)
  string(APPEND listing "${sum}  ${f}\n")
endforeach()
string(SHA256 tinyxml_found_sha256 "${listing}")
if(NOT tinyxml_found_version STREQUAL tinyxml_pinned_version OR
   NOT tinyxml_found_sha256 STREQUAL tinyxml_pinned_sha256)
  message(FATAL_ERROR "TinyXML sources in ${TINYXML_SOURCE_DIR} are not the pinned ones:\n"
    "  expected: tinyxml ${tinyxml_pinned_version}, sources sha256 ${tinyxml_pinned_sha256}\n"
    "  found:    tinyxml ${tinyxml_found_version}, sources sha256 ${tinyxml_found_sha256}\n"
    "Run scripts/install-deps.sh to unpack the pinned sources (see ${tinyxml_pin_file}).")
endif()
foreach(f IN LISTS tinyxml_files)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TINYXML_SOURCE_DIR}/${f}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tinyxml_pin_file}")

# Replaces the one occurrence of `old` in the variable `var`.
function(tinyxml_replace var old new)
  string(FIND "${${var}}" "${old}" at)
  string(FIND "${${var}}" "${old}" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "TinyXML fix does not apply: '${old}' not found once")
  endif()
  string(REPLACE "${old}" "${new}" replaced "${${var}}")
  set(${var} "${replaced}" PARENT_SCOPE)
endfunction()

set(TINYXML_PATCHED_DIR "${CMAKE_BINARY_DIR}/tinyxml")
foreach(f tinyxml.cpp tinystr.cpp tinystr.h tinyxmlerror.cpp)
  configure_file(${TINYXML_SOURCE_DIR}/${f} ${TINYXML_PATCHED_DIR}/${f} COPYONLY)
endforeach()

# A text ending in the lead byte of a UTF-8 character made GetChar step over the
# terminating NUL, and the parser read on past the end of its buffer.
file(READ ${TINYXML_SOURCE_DIR}/tinyxml.h header)
tinyxml_replace(header "for( int i=0; p[i] && i<*length; ++i ) {"
                "int i = 0;\n\t\t\tfor( ; i<*length && p[i]; ++i ) {")
tinyxml_replace(header "return p + (*length);"
                "*length = i;\t// a character cut short by the end of the text ends there\n\t\t\treturn p + i;")

# Bounds on what an element may hold: the parser recurses once per nesting
# level (the stack, the 32-bit build's above all), and it compares each new
# attribute's name with every earlier one of its element (time grows with the
# square of their number). Past them the document does not load.
file(READ ${TINYXML_SOURCE_DIR}/tinyxmlparser.cpp parser)
tinyxml_replace(parser "const TiXmlCursor& Cursor() const\t{ return cursor; }"
                "const TiXmlCursor& Cursor() const\t{ return cursor; }\n\tint depth = 0;\t// elements open around the parsing position")
tinyxml_replace(parser "    TIXML_STRING endTag (\"</\");"
                "\tif ( data && data->depth >= ORVANE_TIXML_MAX_DEPTH )\n\t{\n\t\tif ( document ) document->SetError( TIXML_ERROR_PARSING_ELEMENT, pErr, data, encoding );\n\t\treturn 0;\n\t}\n\tint attributes = 0;\n    TIXML_STRING endTag (\"</\");")
tinyxml_replace(parser "\t\t\tp = ReadValue( p, data, encoding );"
                "\t\t\tif ( data ) ++data->depth;\n\t\t\tp = ReadValue( p, data, encoding );\n\t\t\tif ( data ) --data->depth;\n\t\t\t")
tinyxml_replace(parser "\t\t\tTiXmlAttribute* attrib = new TiXmlAttribute();"
                "\t\t\tif ( ++attributes > ORVANE_TIXML_MAX_ATTRIBUTES )\n\t\t\t{\n\t\t\t\tif ( document ) document->SetError( TIXML_ERROR_READING_ATTRIBUTES, p, data, encoding );\n\t\t\t\treturn 0;\n\t\t\t}\n\t\t\tTiXmlAttribute* attrib = new TiXmlAttribute();")

# Written only when changed, so a new configure rebuilds nothing.
function(tinyxml_write name text)
  file(WRITE ${TINYXML_PATCHED_DIR}/${name}.new "${text}")
  configure_file(${TINYXML_PATCHED_DIR}/${name}.new ${TINYXML_PATCHED_DIR}/${name} COPYONLY)
endfunction()
tinyxml_write(tinyxml.h "${header}")
tinyxml_write(tinyxmlparser.cpp "${parser}")

add_library(tinyxml STATIC
  ${TINYXML_PATCHED_DIR}/tinyxml.cpp
  ${TINYXML_PATCHED_DIR}/tinystr.cpp
  ${TINYXML_PATCHED_DIR}/tinyxmlerror.cpp
  ${TINYXML_PATCHED_DIR}/tinyxmlparser.cpp)
# The bounds: an element may lie in at most 999 others (the 1000th level) and
# carry at most 1024 attributes.
target_compile_definitions(tinyxml PUBLIC TIXML_USE_STL ORVANE_TIXML_MAX_DEPTH=1000
                           ORVANE_TIXML_MAX_ATTRIBUTES=1024)
target_include_directories(tinyxml SYSTEM PUBLIC ${TINYXML_PATCHED_DIR})
# Third-party code: its warnings are not ours to fix.
target_compile_options(tinyxml PRIVATE -w)
