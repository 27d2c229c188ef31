#!/bin/bash
# Installs what building and testing need on Debian, and unpacks TinyXML's
# Debian source package into build/deps. Quick when everything is present.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/build/deps"

# fonts-wine and fonts-liberation are Wine's recommended fonts (dialog fonts, the caption
# buttons' symbols, and the faces Arial and Times New Roman map to); without them every
# caption is drawn in a wider fallback face.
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

if [ ! -f "$deps/tinyxml/tinyxml.h" ]; then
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
  (cd "$deps/tinyxml-src" && apt-get source -qq tinyxml >/dev/null 2>&1)
  src=$(find "$deps/tinyxml-src" -maxdepth 2 -name tinyxml.h -printf '%h\n' | head -n1)
  [ -n "$src" ] || { echo "could not unpack Debian's tinyxml source package" >&2; exit 1; }
  rm -rf "$deps/tinyxml" && mv "$src" "$deps/tinyxml" && rm -rf "$deps/tinyxml-src"
  echo "TinyXML sources in $deps/tinyxml"
fi
