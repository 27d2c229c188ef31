#!/bin/bash
# CTest fixture for the Windows test programs.
#   setup ROOT:   make the private Wine prefix under ROOT (once) with Wine's fonts, start
#                 an Xvfb display
#   cleanup ROOT: stop that display (by its own pid) and the prefix's wineserver
set -eu
action=$1 root=$2
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="$root/prefix" HOME="$root/home" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=d'

wineserver_cmd() {
  for w in "$(command -v wineserver || true)" /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver \
           /usr/lib/x86_64-linux-gnu/wine/wineserver64; do
    [ -n "$w" ] && [ -x "$w" ] && { echo "$w"; return; }
  done
}

stop_display() {
  if [ -s "$root/xvfb.pid" ]; then
    kill "$(cat "$root/xvfb.pid")" 2>/dev/null || true
  fi
  rm -f "$root/xvfb.pid" "$root/display"
}

case $action in
setup)
  mkdir -p "$root/home"
  stop_display
  if [ -z "${ORVANE_KEEP_DISPLAY:-}" ]; then
    exec 3>"$root/display"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! > "$root/xvfb.pid"
    exec 3>&-
    for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.1; done
    [ -s "$root/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    echo ":$(cat "$root/display")" > "$root/display.tmp" && mv "$root/display.tmp" "$root/display"
    export DISPLAY=$(cat "$root/display")
  fi
  [ -f "$root/prefix/system.reg" ] || echo "creating Wine prefix in $root/prefix"
  "$here/wine-prefix.sh"
  # Xvfb has no window manager: let Wine manage its windows itself, so hiding a
  # captioned window doesn't wait for a manager that never answers.
  if ! grep -qs '"Managed"="N"' "$root/prefix/user.reg"; then
    "$here/wine.sh" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
    ws=$(wineserver_cmd); [ -n "$ws" ] && "$ws" -w
  fi
  ;;
cleanup)
  ws=$(wineserver_cmd)
  [ -n "$ws" ] && [ -d "$root/prefix" ] && { "$ws" -k 2>/dev/null || true; }
  stop_display
  ;;
esac
