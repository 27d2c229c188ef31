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
# git applies our TinyXML fixes at build time.
# xdotool gives end-to-end tests input through the X server, as a user's mouse and keys do.
packages=(cmake make git g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine xvfb
          fonts-wine fonts-liberation googletest dpkg-dev clang llvm libclang-rt-14-dev fp-utils xdotool)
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

# TinyXML: Debian's source package in the revision the archive offers (its security
# fixes come with it), unpacked into build/deps/tinyxml with its upstream tarball
# beside it. The build checks them against cmake/tinyxml.pin and applies our fixes
# (cmake/TinyXml.cmake). Fetched again when missing or when apt offers another revision.
revision_of() { sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$1/debian/changelog" 2>/dev/null || true; }
# The newest revision apt's lists offer (none when they have no deb-src entry).
offered_revision() {
  local v newest=""
  for v in $(apt-cache showsrc tinyxml 2>/dev/null | sed -n 's/^Version: //p'); do
    if [ -z "$newest" ] || dpkg --compare-versions "$v" gt "$newest"; then newest=$v; fi
  done
  echo "$newest"
}
have=$(revision_of "$deps/tinyxml")
offered=$(offered_revision)
if [ -z "$have" ] || ! ls "$deps"/tinyxml_*.orig.tar.* >/dev/null 2>&1 ||
   { [ -n "$offered" ] && [ "$offered" != "$have" ]; }; then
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
  fetch="$deps/tinyxml-src"
  rm -rf "$fetch" && mkdir -p "$fetch"
  if ! (cd "$fetch" && apt-get source -qq tinyxml) >"$deps/tinyxml-src.log" 2>&1; then
    cat "$deps/tinyxml-src.log" >&2
    rm -rf "$fetch" "$deps/tinyxml-src.log"
    if [ -n "$have" ] && ls "$deps"/tinyxml_*.orig.tar.* >/dev/null 2>&1; then
      echo "could not download Debian's tinyxml source package; keeping tinyxml $have" >&2
    else
      echo "could not download Debian's tinyxml source package" >&2
      exit 1
    fi
  else
    src=$(find "$fetch" -mindepth 2 -maxdepth 2 -name tinyxml.h -printf '%h\n' | head -n1)
    [ -n "$src" ] || { echo "could not unpack Debian's tinyxml source package" >&2; exit 1; }
    rm -rf "$deps/tinyxml" "$deps"/tinyxml_*.orig.tar.*
    mv "$src" "$deps/tinyxml" && mv "$fetch"/tinyxml_*.orig.tar.* "$deps/"
    rm -rf "$fetch" "$deps/tinyxml-src.log"
    echo "TinyXML sources (tinyxml $(revision_of "$deps/tinyxml")) in $deps/tinyxml"
  fi
fi
