#!/bin/bash
# Makes the Wine prefix named by $WINEPREFIX when it is missing, and puts Wine's own
# fonts (Debian's fonts-wine: "MS Sans Serif", Tahoma, the Marlett symbols of the
# caption buttons) into its Windows fonts folder. This Wine does not find them in its
# data folder by itself, so without them every dialog font falls back to a wider face
# and the close box shows the letter "r". Quick when all is done already.
#   wine-prefix.sh [unmanaged|managed]
# unmanaged: for a display without a window manager (Xvfb): Wine draws the windows'
#   frames itself, and hiding a captioned window waits for no manager that never answers.
# managed: Wine's default, for a desktop whose window manager frames the windows.
set -eu
: "${WINEPREFIX:?set WINEPREFIX}"
here=$(cd "$(dirname "$0")" && pwd)

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$here/wine.sh" wineboot -i </dev/null >/dev/null 2>&1 || true
  "$here/wineserver.sh" -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "Wine prefix creation failed" >&2; exit 1; }
fi

fonts_found=""
fonts=$WINEPREFIX/drive_c/windows/Fonts
for dir in /usr/share/wine/fonts /usr/lib/wine/fonts /usr/local/share/wine/fonts; do
  if [ -f "$dir/marlett.ttf" ]; then
    mkdir -p "$fonts"
    for f in "$dir"/*; do
      [ -e "$fonts/$(basename "$f")" ] || cp "$f" "$fonts/"
    done
    fonts_found=1
    break
  fi
done
if [ -z "$fonts_found" ]; then
  echo "Wine's fonts are missing (Debian package fonts-wine): run scripts/install-deps.sh" >&2
  exit 1
fi

# The X11 driver's "Managed" value; the registry file is current once the wineserver has ended.
key='HKCU\Software\Wine\X11 Driver'
unmanaged() { grep -qs '^"Managed"="N"' "$WINEPREFIX/user.reg"; }
case ${1:-} in
unmanaged)
  if ! unmanaged; then
    "$here/wine.sh" reg add "$key" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
    "$here/wineserver.sh" -w
  fi
  ;;
managed)
  if unmanaged; then
    "$here/wine.sh" reg delete "$key" /v Managed /f >/dev/null 2>&1 || true
    "$here/wineserver.sh" -w
  fi
  ;;
esac
