#!/bin/bash
# Screenshots of the real program for the README: the quote window and both pages of
# the Preferences dialog. Builds Orvane, installs the program folder into a temporary
# folder (portable mode, books switched on), runs it under Wine on an Xvfb display of
# its own, opens the windows with the keyboard and mouse (xdotool) and captures the
# screen (xwd, cut to each window with netpbm) into docs/screenshots/.
#   scripts/screenshots.sh [build folder]   (default: build/screenshots)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the Wine prefix lives in it, and Wine takes only an absolute prefix.
build=$(realpath -m "${1:-$top/build/screenshots}")
out=$top/docs/screenshots

# ---- tools: the build's own, and the capture tools from Debian
"$top/scripts/install-deps.sh"
need=()
for tool in xwd:x11-apps xdotool:xdotool xwdtopnm:netpbm; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# ---- the program folder a user unzips, in a temporary folder
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
work=$(mktemp -d /tmp/orvane-shots.XXXXXX)
cleanup() {
  # Only what this script started: the programs of its own Wine prefix and its display.
  [ -n "${WINEPREFIX:-}" ] && { "$top/scripts/wineserver.sh" -k 2>/dev/null || true; }
  "$top/scripts/xvfb.sh" stop "$work"
  rm -rf "$work"
}
trap cleanup EXIT
program=$work/Orvane
cmake --install "$build" --prefix "$program" >/dev/null
[ -f "$program/Orvane.exe" ] || { echo "no Orvane.exe in the installed folder" >&2; exit 1; }
# Portable: settings and the user's books beside the program. Books on, a quote at
# start-up that takes the focus, nothing that reaches the network or the Run key.
printf 'PORTABLE=true\r\n' > "$program/ConfigDir.ini"
printf '%s\r\n' '[OptionsForm.rsPropSaver1]' \
  'CheckBoxCheckUpdates.Checked="False"' \
  'CheckBoxFirstUse.Checked="False"' \
  'CheckBoxPopupFocus.Checked="True"' \
  'CheckBoxShowQuoteOnStart.Checked="True"' \
  'CheckBoxStartWithWindows.Checked="False"' \
  'PageControl.ActivePage="TabSheetGeneralOptions"' '' > "$program/Orvane.ini"

# ---- a display and a Wine prefix of our own
"$top/scripts/xvfb.sh" start "$work"
DISPLAY=$(cat "$work/display"); export DISPLAY
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=d'
# No window manager here: Wine draws the frames itself and does not wait for one.
"$top/scripts/wine-prefix.sh" unmanaged

# Waits (with a deadline) for a window whose title matches; prints its X id.
wait_window() {
  local id=""
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "window '$1' did not appear" >&2
  return 1
}

# Captures the screen and cuts out one window.
shot() {
  local id=$1 name=$2 x y w h
  eval "$(xdotool getwindowgeometry --shell "$id")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  sleep 0.5  # let the window finish painting
  xwd -root -silent > "$work/screen.xwd"
  mkdir -p "$out"
  xwdtopnm < "$work/screen.xwd" 2>/dev/null | pamcut -left "$x" -top "$y" -width "$w" -height "$h" |
    pnmtopng > "$out/$name.png"
  echo "$out/$name.png"
}

(cd "$program" && "$top/scripts/wine.sh" ./Orvane.exe >/dev/null 2>&1 &)

quote=$(wait_window '^Orvane( - .*)?$')
shot "$quote" quote-window

# "m" opens the window's menu, "p" chooses Preferences.
xdotool windowfocus --sync "$quote" 2>/dev/null || true
xdotool key --window "$quote" m
sleep 0.5
xdotool key p
options=$(wait_window '^Orvane Options$')
shot "$options" options-general

# The "Books" tab: the first tab, at the top left of the dialog's client area.
eval "$(xdotool getwindowgeometry --shell "$options")"
xdotool mousemove $((X + 25)) $((Y + 36)) click 1
sleep 0.5
# The first book's name: selected, its information fills the pane below the list.
xdotool mousemove $((X + 70)) $((Y + 76)) click 1
sleep 0.5
shot "$options" options-books
