#!/bin/bash
# Makes the Wine prefix named by $WINEPREFIX when it is missing, and puts Wine's own
# fonts (Debian's fonts-wine: "MS Sans Serif", Tahoma, the Marlett symbols of the
# caption buttons) into its Windows fonts folder. This Wine does not find them in its
# data folder by itself, so without them every dialog font falls back to a wider face
# and the close box shows the letter "r". Quick when both are done already.
set -eu
: "${WINEPREFIX:?set WINEPREFIX}"
here=$(cd "$(dirname "$0")" && pwd)

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$here/wine.sh" wineboot -i </dev/null >/dev/null 2>&1 || true
  for w in "$(command -v wineserver || true)" /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver \
           /usr/lib/x86_64-linux-gnu/wine/wineserver64; do
    [ -n "$w" ] && [ -x "$w" ] && { "$w" -w; break; }
  done
  [ -f "$WINEPREFIX/system.reg" ] || { echo "Wine prefix creation failed" >&2; exit 1; }
fi

fonts=$WINEPREFIX/drive_c/windows/Fonts
for dir in /usr/share/wine/fonts /usr/lib/wine/fonts /usr/local/share/wine/fonts; do
  if [ -f "$dir/marlett.ttf" ]; then
    mkdir -p "$fonts"
    for f in "$dir"/*; do
      [ -e "$fonts/$(basename "$f")" ] || cp "$f" "$fonts/"
    done
    exit 0
  fi
done
echo "Wine's fonts are missing (Debian package fonts-wine): run scripts/install-deps.sh" >&2
exit 1
