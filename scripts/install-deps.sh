#!/bin/bash
# Installs what building and testing need on Debian, and unpacks TinyXML's
# Debian source package into build/deps. Quick when everything is present.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/build/deps"

# fonts-wine and fonts-liberation are Wine's recommended fonts (dialog fonts, the caption
# buttons' symbols, and the faces Arial and Times New Roman map to); without them every
# caption is drawn in a wider fallback face.
# GoogleTest is built from the googletest package's sources (/usr/src/googletest)
# as they are, for the tests only: nothing of ours patches or ships it.
packages=(cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine xvfb
          fonts-wine fonts-liberation googletest dpkg-dev clang llvm libclang-rt-14-dev fp-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
updated=""
apt_update() { [ -n "$updated" ] || { $sudo apt-get update -qq; updated=1; }; }

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt_update
  # wine32 is never wanted: this machine cannot run 32-bit code.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" wine32- >/dev/null
fi

# TinyXML: exactly the pinned source package, whose files must match the pinned
# checksum, since the build applies its fixes to them (cmake/tinyxml.pin).
pin="$top/cmake/tinyxml.pin"
pinned_version=$(sed -n 's/^version=//p' "$pin")
pinned_sha256=$(sed -n 's/^sha256=//p' "$pin")
tinyxml_files=(tinystr.cpp tinystr.h tinyxml.cpp tinyxml.h tinyxmlerror.cpp tinyxmlparser.cpp)
# "version sha256" of the sources in $1.
tinyxml_identity() {
  local version sha256
  version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$1/debian/changelog" 2>/dev/null)
  sha256=$(cd "$1" && sha256sum "${tinyxml_files[@]}" 2>/dev/null | sha256sum | cut -d' ' -f1)
  echo "${version:-unknown} $sha256"
}
pinned="$pinned_version $pinned_sha256"
describe() { echo "tinyxml ${1% *}, sources sha256 ${1#* }"; }

if [ -d "$deps/tinyxml" ]; then
  found=$(tinyxml_identity "$deps/tinyxml")
  if [ "$found" != "$pinned" ]; then
    echo "$deps/tinyxml holds other sources than the pinned ones; unpacking them again"
    echo "  expected: $(describe "$pinned")"
    echo "  found:    $(describe "$found")"
    rm -rf "$deps/tinyxml"
  fi
fi
if [ ! -d "$deps/tinyxml" ]; then
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "adding a deb-src entry for Debian's source packages"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    $sudo tee /etc/apt/sources.list.d/orvane-deb-src.sources >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    updated=""
  fi
  apt_update
  rm -rf "$deps/tinyxml-src" && mkdir -p "$deps/tinyxml-src"
  if ! (cd "$deps/tinyxml-src" && apt-get source -qq "tinyxml=$pinned_version" >/dev/null 2>&1); then
    rm -rf "$deps/tinyxml-src"
    offered=$(apt-cache showsrc tinyxml 2>/dev/null | sed -n 's/^Version: //p' | paste -sd, -)
    echo "Debian's archive does not offer the pinned TinyXML source package:" >&2
    echo "  expected: tinyxml $pinned_version" >&2
    echo "  found:    tinyxml ${offered:-none}" >&2
    echo "Check the fixes in cmake/TinyXml.cmake against the offered version, then update cmake/tinyxml.pin." >&2
    exit 1
  fi
  src=$(find "$deps/tinyxml-src" -maxdepth 2 -name tinyxml.h -printf '%h\n' | head -n1)
  [ -n "$src" ] || { echo "could not unpack Debian's tinyxml source package" >&2; exit 1; }
  found=$(tinyxml_identity "$src")
  if [ "$found" != "$pinned" ]; then
    echo "the unpacked TinyXML sources are not the pinned ones:" >&2
    echo "  expected: $(describe "$pinned")" >&2
    echo "  found:    $(describe "$found")" >&2
    rm -rf "$deps/tinyxml-src"
    exit 1
  fi
  rm -rf "$deps/tinyxml" && mkdir -p "$deps" && mv "$src" "$deps/tinyxml" && rm -rf "$deps/tinyxml-src"
  echo "TinyXML sources ($(describe "$pinned")) in $deps/tinyxml"
fi
