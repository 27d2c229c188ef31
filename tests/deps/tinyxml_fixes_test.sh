#!/bin/bash
# Our TinyXML fixes against the revisions Debian may ship next. Each case copies
# the unpacked sources (and the upstream tarball beside them), changes the copy
# the way a new revision might, and prepares it as the build does.
#   tinyxml_fixes_test.sh CMAKE SOURCES PATCHED WORK
# SOURCES: the unpacked sources the build uses; PATCHED: the build's patched copy;
# WORK: a scratch folder.
set -u
cmake=$1 src=$2 built=$3 work=$4
top=$(cd "$(dirname "$0")/../.." && pwd)
tarball=$(ls "$(dirname "$src")"/tinyxml_*.orig.tar.gz)
failures=0

# case NAME REVISION EDIT EXPECTED...: the sources with REVISION at the top of
# their changelog, changed by the shell command EDIT (run in the copy); EXPECTED
# is "applies", or the texts the error must name.
case_() {
  local name=$1 revision=$2 edit=$3; shift 3
  local dir=$work/$name
  rm -rf "$dir" && mkdir -p "$dir" && cp -r "$src" "$dir/tinyxml" && cp "$tarball" "$dir/"
  sed -i "1s/([^)]*)/($revision)/" "$dir/tinyxml/debian/changelog"
  (cd "$dir/tinyxml" && eval "$edit")
  "$cmake" -DTINYXML_SOURCE_DIR="$dir/tinyxml" -DTINYXML_PATCHED_DIR="$dir/patched" \
           -P "$top/cmake/TinyXml.cmake" >"$dir/log" 2>&1
  local status=$?
  if [ "$1" = applies ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL $name: the fixes should apply"; cat "$dir/log"; failures=$((failures + 1)); return
    fi
    # The same files as the build's own copy, which the build compiles.
    local f
    for f in tinystr.cpp tinystr.h tinyxml.cpp tinyxml.h tinyxmlerror.cpp tinyxmlparser.cpp; do
      if ! diff "$built/$f" "$dir/patched/$f" >"$dir/diff"; then
        echo "FAIL $name: patched $f differs from the build's"; cat "$dir/diff"; failures=$((failures + 1)); return
      fi
    done
  else
    if [ $status -eq 0 ]; then
      echo "FAIL $name: preparing the sources should stop"; failures=$((failures + 1)); return
    fi
    local text
    for text in "$@"; do
      if ! tr -s ' \n' ' ' <"$dir/log" | grep -qF -- "$text"; then
        echo "FAIL $name: the message does not name '$text':"; cat "$dir/log"; failures=$((failures + 1)); return
      fi
    done
  fi
  echo "ok   $name"
}

# A new revision of the same upstream files (a changelog entry, say).
case_ next-revision 2.6.2-7 true applies
# A new revision changes the lines a fix touches.
case_ getchar-changed 2.6.2-7 \
  "sed -i 's/return p + (\*length);/return p + *length;/' tinyxml.h" \
  "fix 'utf8-char-cut-at-end'" "tinyxml 2.6.2-7" "does not apply"
case_ parser-changed 2.6.2-7+deb13u1 \
  "sed -i 's/TiXmlAttribute\* attrib = new TiXmlAttribute();/TiXmlAttribute* attrib = new TiXmlAttribute;/' tinyxmlparser.cpp" \
  "fix 'element-bounds'" "tinyxml 2.6.2-7+deb13u1" "does not apply"
# A new revision brings one of our fixes itself: applying it again would break it.
case_ fix-already-in 2.6.2-8 "cp '$built/tinyxml.h' tinyxml.h" \
  "fix 'utf8-char-cut-at-end'" "tinyxml 2.6.2-8" "already in"
# A new upstream release, and a tarball other than the pinned one.
case_ new-release 1:2.6.3-1 true "tinyxml 1:2.6.3-1" "release 2.6.3" "release 2.6.2"
case_ other-tarball 2.6.2-7 "echo >> ../$(basename "$tarball")" "not the pinned one" "tinyxml 2.6.2-7"

[ $failures -eq 0 ]
